/*
 * Checks how bytes become lines and lines become files again. SplitLines cuts a whole text at once
 * and is first held to a fixed table; its result is then the measure for LineSplitter, which gets
 * the same bytes in two pieces and hands lines to a callback. The remaining tests go through real
 * files in a fresh TempFolder: a read that fails, a write that replaces a file, and a write that
 * fails and must leave the folder as it was.
 */
#include "storage/line_file.h"
#include "storage/line_splitter.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

namespace plendra {
namespace {

using namespace test;  // TempFolder and the file helpers

// A line end closes a line and starts none, so "a\r\n" gives one line and the empty text gives
// none. "\r\n" counts as one end, but "\n\r" as two: in "a\n\r" the "\n" closes "a" and the "\r"
// closes an empty line.
TEST(LineFile, SplitsAtEveryKindOfLineEnd) {
    const struct {
        std::string_view bytes;
        Lines lines;
    } cases[] = {
        {"", {}},
        {"a", {"a"}},
        {"a\r\n", {"a"}},
        {"a\r\nb", {"a", "b"}},
        {"a\rb\nc\r\n", {"a", "b", "c"}},
        {"\r\n\r\n", {"", ""}},
        {"a\n\r", {"a", ""}},
        {"a\r\r\n", {"a", ""}},
        {"\xC4\xEE\xEC\r\n", {"\xC4\xEE\xEC"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(SplitLines(c.bytes), c.lines) << c.bytes;
    }
}

// Lines handed over as the pieces come, for every cut into two pieces: the lines of SplitLines,
// each with its place. A reader that wants only every third line gets those and every line that
// starts with "<", and the count of all.
TEST(LineSplitter, PiecesCutAnywhereGiveTheLinesOfSplitLines) {
    std::string longLines;
    for (int i = 0; i < 12; ++i) {
        longLines += "line " + std::to_string(i) + (i % 3 == 0 ? "\r\n" : i % 3 == 1 ? "\n" : "\r");
    }
    const std::string texts[] = {
        "",
        "a",
        "a\r\nb",
        "\r\n\r\n",
        "a\n\r",
        "a\r\r\n",
        "<a\r\n<b",
        longLines,
        longLines + "<tag>\r\n" + longLines + "<cut",
        std::string(70, 'x') + "\r\n<" + longLines + std::string(63, 'y') + "\r<z\n",
    };
    for (const std::string& bytes : texts) {
        const Lines expected = SplitLines(bytes);
        for (const bool everyLine : {true, false}) {
            // Cuts at 0 and at the full size leave one piece empty; a cut between "\r" and "\n"
            // must still give one line end, not two.
            for (std::size_t cut = 0; cut <= bytes.size(); ++cut) {
                LineSplitter splitter;
                std::vector<std::size_t> handed;
                const auto line = [&](std::string_view text, std::size_t index) {
                    ASSERT_LT(index, expected.size());
                    EXPECT_EQ(text, expected[index]) << index;
                    handed.push_back(index);
                };
                std::size_t want = 0;
                const auto wanted = [&] {
                    while (!handed.empty() && want <= handed.back()) {
                        want += 3;
                    }
                    return want;
                };
                for (const std::string_view piece : {std::string_view(bytes).substr(0, cut),
                                                     std::string_view(bytes).substr(cut)}) {
                    if (everyLine) {
                        splitter.Add(piece, line);
                    } else {
                        splitter.AddSelected(piece, line, wanted);
                    }
                }
                // The last line may have no line end, as in "a\r\nb", so the count is complete
                // only after Finish.
                splitter.Finish(line);
                EXPECT_EQ(splitter.LineCount(), expected.size()) << bytes << " cut " << cut;
                for (std::size_t i = 0; i < expected.size(); ++i) {
                    const bool wantedLine = everyLine || i % 3 == 0 || expected[i].starts_with('<');
                    const bool got = std::find(handed.begin(), handed.end(), i) != handed.end();
                    // Checked one way only: a line nobody asked for may be handed over too, but a
                    // wanted one may not be left out.
                    EXPECT_TRUE(got || !wantedLine) << bytes << " cut " << cut << " line " << i;
                }
                // With cut 0 the whole text comes in one piece. Only the last two texts are longer
                // than 128 bytes (longLines alone has 90), and there some lines must have been
                // skipped.
                if (!everyLine && cut == 0 && bytes.size() > 128) {
                    EXPECT_LT(handed.size(), expected.size()) << "every line was handed over";
                }
            }
        }
    }
}

TEST(LineFile, JoinPutsCrLfAfterEveryLineTheLastIncluded) {
    EXPECT_EQ(JoinLines({}), "");
    EXPECT_EQ(JoinLines({"a", ""}), "a\r\n\r\n");
    EXPECT_EQ(SplitLines(JoinLines({"a", "", "b"})), (Lines{"a", "", "b"}));
}

TEST(LineFile, ReadingAMissingFileNamesIt) {
    TempFolder folder;
    const Result<Lines> lines = ReadLineFile(folder.Db() / "nothing.tpc");
    ASSERT_FALSE(lines.Ok());
    EXPECT_NE(lines.Error().message.find("nothing.tpc"), std::string::npos);
    EXPECT_FALSE(ReadLineFile(folder.Db()).Ok()) << "a folder is no file";
}

TEST(LineFile, AtomicWriteReplacesTheFileAndLeavesNothingElse) {
    TempFolder folder;
    const auto file = folder.Db() / "list.tpc";
    ASSERT_TRUE(WriteLineFile(file, {"old"}).Ok());
    ASSERT_TRUE(WriteLineFile(file, {"new", "lines"}).Ok());
    EXPECT_EQ(ReadBytes(file), "new\r\nlines\r\n");
    // The second write must leave no helper file beside the list.
    EXPECT_EQ(FileNames(folder.Db()), std::vector<std::string>{"list.tpc"});
}

TEST(LineFile, FailedAtomicWriteLeavesTheOldStateAndNoTemporaryFile) {
    TempFolder folder;
    // A folder where the file should be: the rename over it fails after the data was written.
    const auto blocked = folder.Db() / "blocked.tdb";
    std::filesystem::create_directory(blocked);
    WriteBytes(blocked / "inside", "kept");
    const Result<void> written = WriteFileAtomically(blocked, "new content");
    ASSERT_FALSE(written.Ok());
    EXPECT_NE(written.Error().message.find("blocked.tdb"), std::string::npos);
    EXPECT_EQ(ReadBytes(blocked / "inside"), "kept");
    // The name still stands for the folder, and nothing was left next to it.
    EXPECT_EQ(FileNames(folder.Db()), std::vector<std::string>{"blocked.tdb"});

    // No folder to write into at all.
    EXPECT_FALSE(WriteFileAtomically(folder.Path() / "absent" / "x.tpc", "x").Ok());
}

}  // namespace
}  // namespace plendra
