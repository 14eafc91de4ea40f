/*
 * Checks the layer that turns files into lines of bytes and back, and the atomic write beneath it.
 * Splitting accepts several line ends while joining writes just CR LF, so a file read and written
 * again may change its line ends but not its lines. The file tests each work in their own
 * TempFolder and list the folder afterwards to catch leftovers.
 */
#include "storage/line_file.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

namespace plendra {
namespace {

using namespace test;  // TempFolder and the file helpers

// CR LF is one line end, but LF CR is two, so "a\n\r" gives an empty second line. A line end
// closes a line and doesn't open another: "a\r\n" is one line, not two.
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
    // The listing shows that no temporary file outlives the second write.
    EXPECT_EQ(FileNames(folder.Db()), std::vector<std::string>{"list.tpc"});
}

TEST(LineFile, FailedAtomicWriteLeavesTheOldStateAndNoTemporaryFile) {
    TempFolder folder;
    // A folder where the file should be: the rename over it fails after the data was written.
    const auto blocked = folder.Db() / "blocked.tdb";
    std::filesystem::create_directory(blocked);
    // The file inside keeps the folder from being empty and shows afterwards that the failed write
    // didn't touch it.
    WriteBytes(blocked / "inside", "kept");
    const Result<void> written = WriteFileAtomically(blocked, "new content");
    ASSERT_FALSE(written.Ok());
    EXPECT_NE(written.Error().message.find("blocked.tdb"), std::string::npos);
    EXPECT_EQ(ReadBytes(blocked / "inside"), "kept");
    EXPECT_EQ(FileNames(folder.Db()), std::vector<std::string>{"blocked.tdb"});

    // No folder to write into at all.
    EXPECT_FALSE(WriteFileAtomically(folder.Path() / "absent" / "x.tpc", "x").Ok());
}

}  // namespace
}  // namespace plendra
