/*
 * Runs edits on a DatabaseText through ChangeAndSave and checks that they stay only if both the
 * edit function and the saver succeed. The edit function changes the text in place, then the saver
 * is called with it; a refusal, an exception or a failed save brings the former lines back. The
 * last test works one level lower, with BeginChange and UndoChange, and follows the revision
 * number through them.
 */
#include "storage/blocks.h"
#include "storage/saved_change.h"
#include "support/empty_database.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <stdexcept>

namespace plendra {
namespace {

using test::PlaceholderHeader;

// Each line has its own text, so a line put back in the wrong place shows up in a comparison.
DatabaseText Numbered(std::size_t count) {
    Lines lines;
    for (std::size_t i = 0; i < count; ++i) {
        lines.push_back("line " + std::to_string(i));
    }
    return DatabaseText(lines);
}

const DatabaseSaver kSaveWorks = [](const DatabaseText&) { return Result<void>(); };
const DatabaseSaver kSaveFails = [](const DatabaseText&) {
    return Result<void>(Refusal("Ошибка!"));
};

// Every kind of edit, mixed, so that undoing them in reverse order is exercised as a whole.
Result<int> ManyEdits(DatabaseText& text) {
    text.SetLine(3, "changed");
    text.Erase(10, 5);
    text.Append({"<note>", "1", "1", "t", "b", "</note>"});
    text.Replace(0, 2, {"a", "b", "c"});
    text.SetLine(3, "changed twice");
    text.Insert(20, {"x"});
    // Takes off the last three lines of the note appended above, so the undo must handle lines
    // that were added and removed within one change. From 100 lines the size goes to 95, 101, 102,
    // 103 and back to 100.
    text.Erase(text.Size() - 3, 3);
    return 7;
}

TEST(SavedChange, AFailedSaveLeavesTheTextExactlyAsBefore) {
    DatabaseText text = Numbered(100);
    // The change works on the text itself, so the lines to compare with are copied first.
    const Lines before = text.Lines().Copy();
    const Result<int> outcome = ChangeAndSave(text, kSaveFails, ManyEdits);
    ASSERT_FALSE(outcome);
    // The saver's own error reaches the caller unchanged.
    EXPECT_EQ(outcome.Error().message, "Ошибка!");
    EXPECT_EQ(text.Lines(), before);
    EXPECT_FALSE(text.ChangeOpen());
}

TEST(SavedChange, ASucceededSaveKeepsTheChangeAndSeesIt) {
    DatabaseText text = Numbered(100);
    DatabaseText expected = Numbered(100);
    // The same edits made directly, without ChangeAndSave, give the lines to expect.
    ASSERT_TRUE(ManyEdits(expected));
    std::size_t savedSize = 0;
    const Result<int> outcome = ChangeAndSave(
        text,
        [&](const DatabaseText& saved) {
            savedSize = saved.Size();
            return Result<void>();
        },
        ManyEdits);
    ASSERT_TRUE(outcome);
    // The value returned by the edit function is passed on once the save has succeeded.
    EXPECT_EQ(*outcome, 7);
    EXPECT_EQ(savedSize, expected.Size());
    EXPECT_EQ(text.Lines(), expected.Lines());
    EXPECT_FALSE(text.ChangeOpen());
}

TEST(SavedChange, ARefusedOrThrowingChangeIsUndoneAndNeverSaved) {
    DatabaseText text = Numbered(70);
    const Lines before = text.Lines().Copy();
    bool saved = false;
    const DatabaseSaver noticeSave = [&](const DatabaseText&) {
        saved = true;
        return Result<void>();
    };
    const Result<void> refused = ChangeAndSave(text, noticeSave, [](DatabaseText& t) {
        // Edits before it refuses, so that there is something to undo.
        t.Append({"half", "done"});
        return Result<void>(Refusal("Отсутствует текст"));
    });
    EXPECT_FALSE(refused);
    // The exception must still reach the caller after the text has been put back; the saver is not
    // called on this way either.
    EXPECT_THROW(ChangeAndSave(text, noticeSave,
                               [](DatabaseText& t) -> Result<void> {
                                   t.Clear();
                                   throw std::runtime_error("unforeseen");
                               }),
                 std::runtime_error);
    EXPECT_FALSE(saved);
    EXPECT_EQ(text.Lines(), before);
}

TEST(SavedChange, BlockOperationsAreUndoneWholly) {
    DatabaseText text(PlaceholderHeader());
    AppendRecord(text, RecordKind::Link, 5, {"n", "http://", "a", "c"});
    AppendRecord(text, RecordKind::Link, 6, {"n", "http://", "b", "c"});
    const Lines before = text.Lines().Copy();
    const Result<int> removed = ChangeAndSave(
        text, kSaveFails, [](DatabaseText& t) { return DeleteRecord(t, RecordKind::Link, 5); });
    EXPECT_FALSE(removed);
    EXPECT_EQ(text.Lines(), before);
    // The same deletion can succeed now only because the undo brought record 5 back.
    ASSERT_TRUE(ChangeAndSave(
        text, kSaveWorks, [](DatabaseText& t) { return DeleteRecord(t, RecordKind::Link, 5); }));
    // A link takes seven lines: the opening tag, the number, four fields and the closing tag.
    EXPECT_EQ(text.Size(), before.size() - 7);
}

// What keeps findings between ticks relies on this: no edit and no undo leaves the revision
// as it was, and no two texts of the run share one unless one is a copy of the other.
TEST(SavedChange, EveryEditAndUndoGivesTheTextANewRevision) {
    DatabaseText text = Numbered(30);
    const DatabaseText copy = text;
    EXPECT_EQ(copy.Revision(), text.Revision());
    // Equal lines are not enough for an equal revision; only the copy shares it.
    EXPECT_NE(Numbered(30).Revision(), text.Revision());
    const std::function<void(DatabaseText&)> edits[] = {
        [](DatabaseText& t) { t.SetLine(3, "changed"); },
        [](DatabaseText& t) { t.Erase(10, 5); },
        [](DatabaseText& t) { t.Append({"x"}); },
        [](DatabaseText& t) { t.Insert(0, {"y"}); },
        [](DatabaseText& t) {
            t.Replace(0, 2, {"a", "b", "c"});
        },
        [](DatabaseText& t) { t.Assign({"z"}); },
        [](DatabaseText& t) { t.Clear(); },
    };
    for (const auto& edit : edits) {
        const std::uint64_t before = text.Revision();
        text.BeginChange();
        edit(text);
        const std::uint64_t edited = text.Revision();
        EXPECT_NE(edited, before);
        text.UndoChange();
        // Undo brings the lines back but not their old revision: a third value is given, so a
        // result kept for either earlier state is not taken for the current one.
        EXPECT_NE(text.Revision(), edited);
        EXPECT_NE(text.Revision(), before);
        EXPECT_EQ(text.Lines(), copy.Lines());
    }
}

}  // namespace
}  // namespace plendra
