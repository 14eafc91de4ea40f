#include "storage/blocks.h"
#include "storage/record_counter.h"
#include "support/empty_database.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

namespace plendra {
namespace {

using namespace test;  // TempFolder and the file helpers

// A tag line must match whole: another letter case, a blank on either side or missing brackets
// make it ordinary text. A looser match could take a line of a note's body for the start of a
// record.
TEST(TagLines, OpeningTagsOfRecordsAndListsAreRecognisedExactly) {
    for (std::string_view tag : {"<contact>", "<note>", "<calendar>", "<link>", "<todo>",
                                 "<groups>", "<categories>", "<places>"}) {
        ASSERT_TRUE(MatchingTagLine(tag).has_value()) << tag;
        EXPECT_EQ(*MatchingTagLine(tag), tag);
    }
    for (std::string_view text : {"<Note>", " <note>", "<note> ", "note", ""}) {
        EXPECT_FALSE(MatchingTagLine(text).has_value()) << text;
    }
}

// Numbers the lines, as in "c0", "c1", "c2", so that a check on a single line also shows which
// field it is.
Lines Fields(std::size_t count, const std::string& prefix) {
    Lines fields;
    for (std::size_t i = 0; i < count; ++i) {
        fields.push_back(prefix + std::to_string(i));
    }
    return fields;
}

// Header, the three lists, a contact 5, a note 6 with two body lines, links 7 and 7 again and a
// task 8.
DatabaseText SampleText() {
    DatabaseText text(PlaceholderHeader());
    text.Append({"<groups>", "g1", "</groups>", "<categories>", "</categories>", "<places>", "p1",
                 "p2", "</places>"});
    AppendRecord(text, RecordKind::Contact, 5, Fields(23, "c"));
    AppendRecord(text, RecordKind::Note, 6, {"2", "title", "body1", "body2"});
    AppendRecord(text, RecordKind::Link, 7, Fields(4, "l"));
    AppendRecord(text, RecordKind::Task, 8, Fields(6, "t"));
    AppendRecord(text, RecordKind::Link, 7, Fields(4, "m"));
    return text;
}

// Contact 5 and note 6 show that the number alone does not identify a record: asking for a note 5
// finds nothing although a contact 5 exists. A miss is an empty optional inside a successful
// result, and value_or(0) turns it into a header line that cannot equal the expected one.
TEST(Blocks, FindGoesByKindAndNumber) {
    const DatabaseText text = SampleText();
    EXPECT_EQ(FindRecord(text, RecordKind::Contact, 5)->value_or(0), 72u);
    EXPECT_EQ(text.Line(72 + 25), "</contact>");
    EXPECT_EQ(FindRecord(text, RecordKind::Note, 6)->value_or(0), 98u);
    EXPECT_FALSE(FindRecord(text, RecordKind::Note, 5)->has_value());
    EXPECT_EQ(*BlockLength(text, RecordKind::Note, 98), 7u);
    EXPECT_EQ(*BlockLength(text, RecordKind::Contact, 72), 26u);

    // Both links carry the number 7 and both are visited, in line order, since this scan goes by
    // the tag and does not look at numbers.
    std::vector<std::size_t> links;
    ForEachRecord(text, RecordKind::Link, [&links](std::size_t line) { links.push_back(line); });
    EXPECT_EQ(links, (std::vector<std::size_t>{105, 121}));
}

// A search that meets a broken number line gives an error instead of "not found", because the
// record it wants might be the broken one. Scans of other kinds are not affected.
TEST(Blocks, ATagWithoutANumberStopsItsKindsScan) {
    // A number line that is no number, and a tag on the text's last line.
    for (const Lines& tail : {Lines{"<link>", "seven"}, Lines{"<link>"}}) {
        DatabaseText text = SampleText();
        text.Append(tail);
        // No link has the number 99, so the search has to go on to the broken tag at the end; a
        // search that found its record sooner might not reach it.
        const auto found = FindRecord(text, RecordKind::Link, 99);
        ASSERT_FALSE(found.Ok()) << tail.size();
        // When the tag is the last line there is no number line, and the message quotes an empty
        // string.
        const std::string number = tail.size() > 1 ? tail[1] : "";
        EXPECT_EQ(found.Error().message, "\"" + number + "\" не является целым числом.");
        EXPECT_TRUE(FindRecord(text, RecordKind::Task, 8)->has_value());
        const Lines before = text.Lines().Copy();
        // The two good links 7 stand before the broken one. They must still be there after the
        // error, so the whole scan has to succeed before anything is removed.
        EXPECT_FALSE(DeleteRecord(text, RecordKind::Link, 7).Ok());
        EXPECT_EQ(text.Lines(), before);
    }
}

TEST(Blocks, DeleteRemovesEveryBlockOfThatNumberAndNothingElse) {
    DatabaseText text = SampleText();
    const std::size_t size = text.Size();
    // The result is the number of blocks removed. The lines checked next are the neighbours: the
    // contact's closing tag stays on 97 and the link moves up from 105 to 98.
    EXPECT_EQ(*DeleteRecord(text, RecordKind::Note, 6), 1);
    EXPECT_EQ(text.Size(), size - 7);
    EXPECT_EQ(text.Line(97), "</contact>");
    EXPECT_EQ(text.Line(98), "<link>");

    EXPECT_EQ(*DeleteRecord(text, RecordKind::Link, 7), 2);
    // Deleting a number that no longer exists is a success with the count 0, not an error.
    EXPECT_EQ(*DeleteRecord(text, RecordKind::Link, 7), 0);
    EXPECT_EQ(text.Size(), size - 7 - 14);
    EXPECT_TRUE(FindRecord(text, RecordKind::Task, 8)->has_value());
}

// Ranges are given as first line and count, both in terms of the text before the edit. For {1,1},
// {3,2}, {7,1} the lines b, d, e and h go and a, c, f, g remain; had positions shifted after the
// first range, other lines would be lost. The cases also cover no ranges, ranges that touch and a
// range of length 0.
TEST(Blocks, ManyRangesGoInOneEditThatUndoesWholly) {
    const Lines lines = {"a", "b", "c", "d", "e", "f", "g", "h"};
    struct Case {
        std::vector<LineRange> ranges;
        Lines left;
    };
    const Case cases[] = {
        {{}, lines},
        {{{0, 2}}, {"c", "d", "e", "f", "g", "h"}},
        {{{1, 1}, {3, 2}, {7, 1}}, {"a", "c", "f", "g"}},
        {{{0, 1}, {1, 1}, {2, 6}}, {}},
        {{{2, 0}, {4, 1}}, {"a", "b", "c", "d", "f", "g", "h"}},
    };
    for (const Case& c : cases) {
        DatabaseText text(lines);
        text.BeginChange();
        EraseRanges(text, c.ranges);
        EXPECT_EQ(text.Lines(), c.left);
        // One undo has to bring back the lines of all the ranges together.
        text.UndoChange();
        EXPECT_EQ(text.Lines(), lines);
    }
}

// Hits come in line order, whatever the order of the kinds asked for. The note and link tags are
// skipped as not asked for, the <calendar> with a trailing blank is no tag, and <groups> opens a
// list, not a record.
TEST(Blocks, OnePassFindsTheTagsOfSeveralKindsInOrder) {
    const DatabaseText text(Lines{"<todo>", "<note>", "<calendar>", "<calendar> ", "<link>",
                                  "<todo>", "<contact>", "<groups>"});
    std::vector<std::pair<RecordKind, std::size_t>> found;
    ForEachRecordOf(text, {RecordKind::Task, RecordKind::Calendar, RecordKind::Contact},
                    [&](RecordKind kind, std::size_t line) { found.emplace_back(kind, line); });
    EXPECT_EQ(found, (std::vector<std::pair<RecordKind, std::size_t>>{{RecordKind::Task, 0},
                                                                      {RecordKind::Calendar, 2},
                                                                      {RecordKind::Task, 5},
                                                                      {RecordKind::Contact, 6}}));
}

// The tag lines found by one scan are kept for the next; whatever changes the text in between,
// a scan sees the text as it is now.
TEST(Blocks, ScansSeeEveryChangeOfTheText) {
    // Looks at tags alone, so the small texts here may have tag lines without a proper number or
    // closing tag.
    const auto tagLines = [](const DatabaseText& text, RecordKind kind) {
        std::vector<std::size_t> found;
        ForEachRecord(text, kind, [&](std::size_t line) { found.push_back(line); });
        return found;
    };
    using Found = std::vector<std::size_t>;
    DatabaseText text(Lines{"<todo>", "1", "x", "<link>", "2"});
    EXPECT_EQ(tagLines(text, RecordKind::Task), (Found{0}));
    text.SetLine(2, "<todo>");
    EXPECT_EQ(tagLines(text, RecordKind::Task), (Found{0, 2}));
    text.Erase(0, 1);
    EXPECT_EQ(tagLines(text, RecordKind::Task), (Found{1}));
    EXPECT_EQ(**FindRecord(text, RecordKind::Link, 2), 2u);
    text.BeginChange();
    // Two lines in front push the link from 2 to 4. Scanning while the change is open makes sure
    // that positions kept at this moment are not used after the undo.
    text.Insert(0, {"<link>", "3"});
    EXPECT_EQ(tagLines(text, RecordKind::Link), (Found{0, 4}));
    text.UndoChange();
    EXPECT_EQ(tagLines(text, RecordKind::Link), (Found{2}));
    // Another text in between, a copy, and a text moved from.
    const DatabaseText other(Lines{"<link>", "9"});
    EXPECT_EQ(tagLines(other, RecordKind::Link), (Found{0}));
    DatabaseText copy = text;
    EXPECT_EQ(tagLines(copy, RecordKind::Link), (Found{2}));
    const DatabaseText moved = std::move(copy);
    EXPECT_EQ(tagLines(moved, RecordKind::Link), (Found{2}));
    // A text that was moved from holds no promised content, so it is cleared before the scan; the
    // positions it had before the move must not show up again.
    copy.Clear();
    EXPECT_TRUE(tagLines(copy, RecordKind::Link).empty());
    text.Assign({"<todo>"});
    EXPECT_TRUE(tagLines(text, RecordKind::Link).empty());
    EXPECT_EQ(tagLines(text, RecordKind::Task), (Found{0}));
}

// Three blocks whose end cannot be determined: a body count that is no number, a note that claims
// 3 body lines and so needs 8 lines where 5 are left, and a task with 3 lines instead of 9.
// Deleting on a guess would take lines of other records or run past the end.
TEST(Blocks, DeleteRefusesBlocksItCannotMeasure) {
    DatabaseText badCount = SampleText();
    badCount.Append({"<note>", "9", "many", "x", "</note>"});
    DatabaseText pastTheEnd = SampleText();
    pastTheEnd.Append({"<note>", "9", "3", "x", "</note>"});
    DatabaseText shortTask = SampleText();
    shortTask.Append({"<todo>", "9", "</todo>"});
    // Taken by value, because the elements of the braced list are const and DeleteRecord needs a
    // text it can change.
    for (auto [text, kind] :
         {std::pair{badCount, RecordKind::Note}, std::pair{pastTheEnd, RecordKind::Note},
          std::pair{shortTask, RecordKind::Task}}) {
        const Lines before = text.Lines().Copy();
        EXPECT_FALSE(DeleteRecord(text, kind, 9).Ok());
        EXPECT_EQ(text.Lines(), before);
    }
}

// The file stores the last number issued, so 41 gives 42 and 42 is written back before the next
// call gives 43. Further lines survive, with line ends written as \r\n.
TEST(RecordCounter, IssuesTheNextNumberAndKeepsTheOtherLines) {
    TempFolder folder;
    WriteBytes(CounterPath(folder.Path()), "41\r\nkept\n");
    EXPECT_EQ(*NextRecordNumber(folder.Path()), 42);
    EXPECT_EQ(ReadBytes(CounterPath(folder.Path())), "42\r\nkept\r\n");
    EXPECT_EQ(*NextRecordNumber(folder.Path()), 43);
}

// Without a usable number nothing may change. A missing counter is not created, since starting
// again from 1 could repeat numbers already in the text, and a broken one keeps its bytes.
TEST(RecordCounter, MissingOrBrokenCounterIssuesNothing) {
    TempFolder folder;
    DatabaseText text = SampleText();
    const Lines before = text.Lines().Copy();
    const auto missing = AppendNewRecord(text, RecordKind::Task, Fields(6, "t"), folder.Path());
    ASSERT_FALSE(missing.Ok());
    EXPECT_NE(missing.Error().message.find("counter.tpc"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(CounterPath(folder.Path())));

    for (std::string_view stored : {"", "abc\r\n", "-3\r\n"}) {
        WriteBytes(CounterPath(folder.Path()), stored);
        // Replacing removes the old record, so a failed number must not cost the user task 8; the
        // comparison after the loop covers this.
        EXPECT_FALSE(ReplaceRecord(text, RecordKind::Task, 8, Fields(6, "u"), folder.Path()).Ok())
            << stored;
        EXPECT_EQ(ReadBytes(CounterPath(folder.Path())), stored);
    }
    EXPECT_EQ(text.Lines(), before);
}

TEST(Blocks, AppendAndReplaceTakeFreshNumbersAndGoToTheEnd) {
    TempFolder folder;
    WriteBytes(CounterPath(folder.Path()), "41\r\n");
    DatabaseText text = SampleText();
    EXPECT_EQ(*AppendNewRecord(text, RecordKind::Link, {"n", "c", "u", "x"}, folder.Path()), 42);
    const Lines tail(text.Lines().end() - 7, text.Lines().end());
    EXPECT_EQ(tail, (Lines{"<link>", "42", "n", "c", "u", "x", "</link>"}));

    const std::size_t size = text.Size();
    // 26 lines go and 26 come, so the size stays equal while the record moves to the end under the
    // number 43. Whoever holds the old number 5 finds nothing afterwards.
    EXPECT_EQ(*ReplaceRecord(text, RecordKind::Contact, 5, Fields(23, "d"), folder.Path()), 43);
    EXPECT_EQ(text.Size(), size);
    EXPECT_FALSE(FindRecord(text, RecordKind::Contact, 5)->has_value());
    EXPECT_EQ(*FindRecord(text, RecordKind::Contact, 43), text.Size() - 26);
    // The block starts 26 lines before the end; after its tag and number, the first field is 24
    // before the end.
    EXPECT_EQ(text.Line(text.Size() - 24), "d0");
}

// A list with nothing between its tags reads as an empty list, not as an error. Rewriting keeps
// both tags, so a list that was emptied can be filled again, as <places> is here: two lines out,
// then three in.
TEST(ListBlocks, ReadAndRewriteTouchOnlyTheLinesBetweenTheTags) {
    DatabaseText text = SampleText();
    EXPECT_EQ(*ReadListBlock(text, ListKind::Groups), Lines{"g1"});
    EXPECT_TRUE(ReadListBlock(text, ListKind::Categories)->empty());

    const Lines before = text.Lines().Copy();
    ASSERT_TRUE(RewriteListBlock(text, ListKind::Places, {}).Ok());
    EXPECT_EQ(text.Line(68), "<places>");
    EXPECT_EQ(text.Line(69), "</places>");
    EXPECT_EQ(text.Size(), before.size() - 2);
    ASSERT_TRUE(RewriteListBlock(text, ListKind::Places, {"a", "b", "c"}).Ok());
    Lines expected = before;
    expected.erase(expected.begin() + 69, expected.begin() + 71);
    expected.insert(expected.begin() + 69, {"a", "b", "c"});
    EXPECT_EQ(text.Lines(), expected);
}

TEST(ListBlocks, MissingOrUnclosedListIsAnError) {
    DatabaseText text(PlaceholderHeader());
    text.Append({"<places>", "p1"});
    const auto missing = ReadListBlock(text, ListKind::Groups);
    ASSERT_FALSE(missing.Ok());
    EXPECT_EQ(missing.Error().message, "В базе данных нет списка <groups>.");
    const Lines before = text.Lines().Copy();
    EXPECT_FALSE(ReadListBlock(text, ListKind::Places).Ok());
    EXPECT_FALSE(RewriteListBlock(text, ListKind::Places, {"x"}).Ok());
    EXPECT_EQ(text.Lines(), before);
}

}  // namespace
}  // namespace plendra
