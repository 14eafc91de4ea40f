#include "storage/atomic_write.h"
#include "storage/folder_tidying.h"
#include "storage/line_file.h"
#include "support/other_account.h"
#include "support/temp_folder.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

namespace plendra {
namespace {

using namespace test;  // TempFolder and the file helpers

// Masking with 07777 drops the file type and keeps the permission bits, so a regular file's
// 0100600 comes back as 0600. If stat fails, the expectation is recorded and the zeroed struct
// yields 0.
mode_t ModeOf(const std::filesystem::path& file) {
    struct stat status {};
    EXPECT_EQ(::stat(file.c_str(), &status), 0) << file;
    return status.st_mode & 07777;
}

// Runs with a umask that would let everybody read new files.
class OpenUmask {
  public:
    // umask returns the old mask as it sets the new one, so a single call both saves and opens it.
    OpenUmask() : previous_(::umask(0)) {}
    // Runs on the early return of a failed ASSERT too, so the open mask cannot leak into later
    // tests of the process.
    ~OpenUmask() { ::umask(previous_); }

  private:
    mode_t previous_;
};

TEST(AtomicWrite, PrivateFilesAreTheOwnersWhateverTheUmaskAndKeepAStricterMode) {
    TempFolder folder;
    const OpenUmask open;
    const auto file = folder.Db() / "counter.tpc";
    // No mask removes any bits here, so 0600 can come only from the writer itself.
    ASSERT_TRUE(WriteFileAtomically(file, "1\r\n", kPrivateFile).Ok());
    EXPECT_EQ(ModeOf(file), 0600U);

    // An old file readable by all becomes private when replaced.
    const auto old = folder.Db() / "list.tpc";
    WriteBytes(old, "a\r\n");
    ::chmod(old.c_str(), 0644);
    ASSERT_TRUE(WriteFileAtomically(old, "b\r\n", kPrivateFile).Ok());
    EXPECT_EQ(ModeOf(old), 0600U);

    ::chmod(file.c_str(), 0400);
    // Mode 0400 denies writing even to the owner, yet the replacement works and the stricter mode
    // carries over to the new content.
    ASSERT_TRUE(WriteFileAtomically(file, "2\r\n", kPrivateFile).Ok());
    EXPECT_EQ(ModeOf(file), 0400U);
    EXPECT_EQ(ReadBytes(file), "2\r\n");

    // Shared files (exports) keep the usual mode.
    const auto shared = folder.Path() / "note.txt";
    ASSERT_TRUE(WriteFileAtomically(shared, "x").Ok());
    // 0666 is the full request for a shared file; under a common mask of 022 it would end as 0644.
    EXPECT_EQ(ModeOf(shared), 0666U);
}

TEST(AtomicWrite, ASymbolicLinkIsWrittenThroughToItsTarget) {
    TempFolder folder;
    const auto target = folder.Path() / "elsewhere.tdb";
    WriteBytes(target, "old");
    const auto link = folder.Db() / "anna.tdb";
    // A relative target is resolved from the link's own folder, db, so it leads to elsewhere.tdb
    // one level up.
    std::filesystem::create_symlink("../elsewhere.tdb", link);
    ASSERT_TRUE(WriteFileAtomically(link, "new", kPrivateFile).Ok());
    // Renaming a new file over the link itself would turn it into a regular file and leave the
    // target old.
    EXPECT_TRUE(std::filesystem::is_symlink(link));
    EXPECT_EQ(ReadBytes(target), "new");
    EXPECT_EQ(FileNames(folder.Db()), std::vector<std::string>{"anna.tdb"});
}

// As another account: ln -s ~/.profile /tmp/cal.ics; then the user exports to /tmp/cal.ics.
TEST(AtomicWrite, AFileTheUserNamedIsNeverWrittenThroughAnotherAccountsLink) {
    const std::optional<OtherAccount> other = FindOtherAccount();
    if (!other) {
        GTEST_SKIP() << "planting a link as another account needs root (to make the account "
                     << kOtherAccountName << " and give it the link)";
    }
    TempFolder folder;
    const std::filesystem::path sticky = folder.Path() / "tmp";
    std::filesystem::create_directory(sticky);
    ASSERT_EQ(::chmod(sticky.c_str(), 01777), 0);
    const std::filesystem::path plain = folder.Path() / "plain";
    std::filesystem::create_directory(plain);
    const std::filesystem::path profile = folder.Path() / "profile";
    WriteBytes(profile, "mine");
    const std::filesystem::path home = folder.Path() / "home";
    std::filesystem::create_directory(home);

    struct Case {
        const char* name;
        std::filesystem::path link;
        std::filesystem::path target;
        std::filesystem::path written;
    };
    const Case refused[] = {
        {"a link to a file in a sticky folder", sticky / "cal.ics", profile, sticky / "cal.ics"},
        {"a dangling link", sticky / "new.ics", home / "made.txt", sticky / "new.ics"},
        {"a link as a folder of the path", sticky / "dir", home, sticky / "dir" / "cal.ics"},
        {"a link outside a sticky folder", plain / "cal.ics", profile, plain / "cal.ics"},
        {"a relative path through the link", sticky / "up", "..", sticky / "up" / "profile"},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(PlantLink(c.target, c.link, *other));
        const Result<void> written =
            WriteFileAtomically(c.written, "export", {.links = LinkTrust::Own});
        ASSERT_FALSE(written);
        EXPECT_EQ(written.Error().message, "Не удалось записать файл " + c.written.string() +
                                               ". Путь проходит через символическую ссылку " +
                                               c.link.string() + " другой учётной записи.");
        EXPECT_EQ(ReadBytes(profile), "mine");
        EXPECT_TRUE(std::filesystem::is_empty(home));
        EXPECT_TRUE(std::filesystem::is_symlink(c.link));
    }

    // The user's own links are followed, a dangling one too.
    const std::filesystem::path own = sticky / "own.ics";
    std::filesystem::create_symlink("../home/own.ics", own);
    ASSERT_TRUE(WriteFileAtomically(own, "export", {.links = LinkTrust::Own}));
    EXPECT_EQ(ReadBytes(home / "own.ics"), "export");
    EXPECT_TRUE(std::filesystem::is_symlink(own));

    // The program's own files keep following every link.
    ASSERT_TRUE(WriteFileAtomically(sticky / "cal.ics", "own file"));
    EXPECT_EQ(ReadBytes(profile), "own file");
}

// A failed write names the file that could not be written, and why.
TEST(AtomicWrite, AFailureNamesTheFileAndTheReason) {
    TempFolder folder;
    const std::filesystem::path blocked = folder.Path() / "blocked.txt";
    std::filesystem::create_directories(blocked / "inside");
    const Result<void> inTheWay = WriteFileAtomically(blocked, "x");
    ASSERT_FALSE(inTheWay);
    EXPECT_EQ(inTheWay.Error().message,
              "Не удалось записать файл " + blocked.string() + ". На месте файла находится папка.");

    const std::filesystem::path missing = folder.Path() / "no" / "such.txt";
    const Result<void> noFolder = WriteFileAtomically(missing, "x");
    ASSERT_FALSE(noFolder);
    EXPECT_EQ(noFolder.Error().message,
              "Не удалось записать файл " + missing.string() + ". Папка не существует.");
}

TEST(AtomicWrite, ThePreviousGenerationIsKeptWhenAsked) {
    TempFolder folder;
    const auto file = folder.Db() / "anna.tdb";
    const auto backup = folder.Db() / "anna.tdb.bak";
    const AtomicWrite keeping{FileAccess::Private, backup};
    ASSERT_TRUE(WriteFileAtomically(file, "first", keeping).Ok());
    EXPECT_FALSE(std::filesystem::exists(backup)) << "nothing earlier to keep";
    ASSERT_TRUE(WriteFileAtomically(file, "second", keeping).Ok());
    // One generation is kept: the second write saves "first" as the backup, and this one
    // overwrites it with "second".
    ASSERT_TRUE(WriteFileAtomically(file, "third", keeping).Ok());
    EXPECT_EQ(ReadBytes(file), "third");
    EXPECT_EQ(ReadBytes(backup), "second");
    EXPECT_EQ(ModeOf(backup), 0600U);
    EXPECT_EQ(FileNames(folder.Db()), (std::vector<std::string>{"anna.tdb", "anna.tdb.bak"}));
}

TEST(AtomicWrite, ContentGivenInPiecesIsWrittenInOrderOrNotAtAll) {
    TempFolder folder;
    const auto file = folder.Db() / "anna.tdb";
    // The content function passes pieces to write and returns whether all went well. An empty
    // piece counts as success and does not end the content.
    const auto pieces = [](const std::function<bool(std::string_view)>& write) {
        return write("one ") && write("") && write("two");
    };
    ASSERT_TRUE(WriteFileAtomicallyFrom(file, pieces).Ok());
    EXPECT_EQ(ReadBytes(file), "one two");

    // Content that cannot be made after its first piece leaves the old file and nothing else.
    const auto failing = [](const std::function<bool(std::string_view)>& write) {
        return write("half") && false;
    };
    EXPECT_FALSE(WriteFileAtomicallyFrom(file, failing).Ok());
    EXPECT_EQ(ReadBytes(file), "one two");
    EXPECT_EQ(FileNames(folder.Db()), std::vector<std::string>{"anna.tdb"});
}

ino_t InodeOf(const std::filesystem::path& file) {
    struct stat status {};
    return ::stat(file.c_str(), &status) == 0 ? status.st_ino : 0;
}

TEST(FileRow, LeavesFilesThatHoldTheirBytesAloneAndReplacesTheOthers) {
    TempFolder folder;
    const auto same = folder.Db() / "same.txt";
    const auto changed = folder.Db() / "changed.txt";
    ASSERT_TRUE(WriteFileAtomically(same, "same").Ok());
    ASSERT_TRUE(WriteFileAtomically(changed, "old").Ok());
    ASSERT_EQ(::chmod(changed.c_str(), 0640), 0);
    const ino_t sameInode = InodeOf(same);
    const ino_t changedInode = InodeOf(changed);

    FileRowWriter row;
    row.Write(same, "same");
    row.Write(changed, "new");
    row.Write(folder.Db() / "fresh.txt", "fresh");
    ASSERT_TRUE(row.Finish().Ok());

    EXPECT_EQ(row.Written(), 3);
    EXPECT_TRUE(row.Failures().empty());
    EXPECT_EQ(InodeOf(same), sameInode);
    EXPECT_NE(InodeOf(changed), changedInode);
    EXPECT_EQ(ReadBytes(changed), "new");
    EXPECT_EQ(ModeOf(changed), 0640u);
    EXPECT_EQ(ReadBytes(folder.Db() / "fresh.txt"), "fresh");
    EXPECT_EQ(FileNames(folder.Db()),
              (std::vector<std::string>{"changed.txt", "fresh.txt", "same.txt"}));
}

// Of two files of a row with one name the later wins, also when the earlier is still waiting
// for its sync and the later is what the name held before the row.
TEST(FileRow, TheLaterOfTwoFilesWithOneNameWins) {
    TempFolder folder;
    const auto file = folder.Db() / "note.txt";
    ASSERT_TRUE(WriteFileAtomically(file, "later").Ok());
    for (const auto& [first, second] : {std::pair("earlier", "later"), {"later", "earlier"}}) {
        FileRowWriter row;
        row.Write(file, first);
        row.Write(file, second);
        ASSERT_TRUE(row.Finish().Ok());
        EXPECT_EQ(row.Written(), 2);
        EXPECT_EQ(ReadBytes(file), second);
    }
    EXPECT_EQ(FileNames(folder.Db()), std::vector<std::string>{"note.txt"});
}

// A file that fails, at once (no folder) or when its turn to be renamed comes (a folder under
// its name), is reported by its message in the order of the files; the others are written and
// no temporary file is left.
TEST(FileRow, AFileThatFailsIsReportedAndTheOthersAreWritten) {
    TempFolder folder;
    std::filesystem::create_directory(folder.Db() / "b.txt");
    FileRowWriter row;
    row.Write(folder.Db() / "a.txt", "a");
    row.Write(folder.Db() / "b.txt", "b");
    row.Write(folder.Db() / "missing" / "c.txt", "c");
    row.Write(folder.Db() / "d.txt", "d");
    ASSERT_TRUE(row.Finish().Ok());
    EXPECT_EQ(row.Written(), 2);
    const std::vector<std::string> failures = row.Failures();
    ASSERT_EQ(failures.size(), 2U);
    EXPECT_EQ(failures[0], "Не удалось записать файл " + (folder.Db() / "b.txt").string() +
                               ". На месте файла находится папка.");
    EXPECT_NE(failures[1].find((folder.Db() / "missing").string()), std::string::npos)
        << failures[1];
    EXPECT_EQ(ReadBytes(folder.Db() / "a.txt"), "a");
    EXPECT_EQ(ReadBytes(folder.Db() / "d.txt"), "d");
    EXPECT_EQ(FileNames(folder.Db()), (std::vector<std::string>{"a.txt", "b.txt", "d.txt"}));
}

TEST(FileRow, ARowNotFinishedLeavesNoTemporaryFile) {
    TempFolder folder;
    {
        FileRowWriter row;
        row.Write(folder.Db() / "a.txt", "a");
    }
    EXPECT_TRUE(FileNames(folder.Db()).empty());
}

TEST(AtomicWrite, ALongNameThatFitsTheFolderCanBeWritten) {
    TempFolder folder;
    // 250 bytes: a temporary name that grows with the target would pass the 255-byte limit.
    const std::string name(246, 'n');
    // Adding even six characters to the 250 would give 256 bytes.
    const auto file = folder.Path() / (name + ".txt");
    ASSERT_TRUE(WriteFileAtomically(file, "body").Ok());
    ASSERT_TRUE(WriteFileAtomically(file, "again").Ok());
    EXPECT_EQ(ReadBytes(file), "again");
}

TEST(AtomicWrite, LeftoverTemporariesAreRemovedAndNothingElse) {
    TempFolder folder;
    // A temporary is ".~pl" followed by exactly six letters or digits, ten characters in all. Each
    // name here misses that pattern.
    const std::vector<std::string> kept = {
        ".~plab12",     // too short
        ".~plabc12x9",  // too long
        ".~plab-12z",   // not a letter or digit
        "anna.tdb",    ".~plab12cd.bak", "plendra.lock",
    };
    for (const std::string& name : kept) {
        WriteBytes(folder.Db() / name, "x");
    }
    WriteBytes(folder.Db() / ".~plAb12cd", "leftover");
    WriteBytes(folder.Db() / ".~pl000000", "leftover");
    // "folder" has six letters, so this name fits the pattern and is spared only because it is a
    // directory.
    std::filesystem::create_directory(folder.Db() / ".~plfolder");
    EXPECT_EQ(RemoveLeftoverTemporaries(folder.Db()), 2U);
    std::vector<std::string> expected = kept;
    expected.push_back(".~plfolder");
    // FileNames gives a sorted listing, so the expected names must be sorted as well.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(FileNames(folder.Db()), expected);
    EXPECT_EQ(RemoveLeftoverTemporaries(folder.Path() / "absent"), 0U);
}

TEST(AtomicWrite, ANewFileNeverReplacesAnEarlierOne) {
    TempFolder folder;
    // Supplies the candidate name for each number. With copy-1 taken, the first write lands on
    // copy-2 and the next on copy-3, and the returned path tells the caller which one was used.
    const auto nameFor = [&folder](int n) { return folder.Db() / ("copy-" + std::to_string(n)); };
    WriteBytes(nameFor(1), "earlier");
    const Result<std::filesystem::path> first = WriteNewFile(nameFor, "a", FileAccess::Private);
    ASSERT_TRUE(first.Ok());
    EXPECT_EQ(*first, nameFor(2));
    const Result<std::filesystem::path> second = WriteNewFile(nameFor, "b", FileAccess::Private);
    ASSERT_TRUE(second.Ok());
    EXPECT_EQ(*second, nameFor(3));
    EXPECT_EQ(ReadBytes(nameFor(1)), "earlier");
    EXPECT_EQ(ReadBytes(nameFor(2)), "a");
    EXPECT_EQ(ReadBytes(nameFor(3)), "b");
    EXPECT_EQ(ModeOf(nameFor(3)), 0600U);
    EXPECT_EQ(FileNames(folder.Db()).size(), 3U) << "no temporary file left";
}

// Every folder of the program that a save replaces files in: the CSV import's contacts and
// the exports too.
TEST(ProgramFolders, StartUpRemovesLeftoversEverywhereAndMakesDbPrivate) {
    TempFolder folder;
    // The empty entry stands for the program folder itself.
    const char* const places[] = {
        "", "db", "alarms", "contacts", "export/notes", "export/links", "export/contacts"};
    for (const char* place : places) {
        std::filesystem::create_directories(folder.Path() / place);
    }
    // Starts from a mode open to others, so that the 0700 expected at the end must come from the
    // tidying.
    std::filesystem::permissions(folder.Db(), std::filesystem::perms(0755));
    for (const char* place : places) {
        WriteBytes(folder.Path() / place / ".~plXy12Ab", "left by a kill");
    }
    // Ordinary files next to the leftovers, the lock file among them, must survive.
    WriteBytes(folder.Path() / "plendra.lock", "1");
    WriteBytes(folder.Db() / "anna.tdb", "kept");
    WriteBytes(folder.Path() / "contacts" / "list.tpc", "kept");
    TidyProgramFolders(folder.Path(), folder.Path());
    EXPECT_EQ(FileNames(folder.Path()),
              (std::vector<std::string>{"alarms", "contacts", "db", "export", "plendra.lock"}));
    EXPECT_EQ(FileNames(folder.Db()), std::vector<std::string>{"anna.tdb"});
    EXPECT_EQ(FileNames(folder.Path() / "contacts"), std::vector<std::string>{"list.tpc"});
    for (const char* place : {"alarms", "export/notes", "export/links", "export/contacts"}) {
        EXPECT_TRUE(FileNames(folder.Path() / place).empty()) << place;
    }
    EXPECT_EQ(ModeOf(folder.Db()), 0700U);
}

}  // namespace
}  // namespace plendra
