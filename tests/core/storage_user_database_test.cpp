/*
 * Checks saving and loading of a user's database through real files, each test in its own
 * temporary folder, so no state passes between tests. A test builds lines whose index 62 holds the
 * password or its verifier. It writes them with SaveDatabase, or as raw bytes when the file has to
 * be one that a save would not produce. Then it loads them and compares the outcome, the text and
 * the bytes on disk. Low work factors and key costs are passed to keep the tests quick; where they
 * are left out, the program's defaults apply.
 */
#include "storage/atomic_write.h"
#include "storage/database_file.h"
#include "storage/line_file.h"
#include "storage/password.h"
#include "storage/user_database.h"
#include "support/temp_folder.h"

#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>

namespace plendra {
namespace {

using namespace test;  // TempFolder and the file helpers

// Gives 66 lines: "0" to "61", then line62 at index 62, where the loader looks for the password,
// then a groups block at 63 to 65. The numbered lines all differ, so a shifted or lost line shows
// in a comparison. The group name is not valid UTF-8, so the text has to be carried as plain
// bytes.
Lines DatabaseLines(const std::string& line62) {
    Lines lines;
    for (int i = 0; i < 62; ++i) {
        lines.push_back(std::to_string(i));
    }
    lines.push_back(line62);
    lines.insert(lines.end(), {"<groups>", "\xD1\xE5\xEC\xFC\xFF", "</groups>"});
    return lines;
}

void StoreDatabase(const TempFolder& folder, std::string_view user, const Lines& lines) {
    WriteBytes(UserDatabasePath(folder.Path(), user), EncodeDatabaseFile(JoinLines(lines)));
}

TEST(UserDatabase, SavedTextLoadsBackWithItsPasswordAndNoTemporaryFile) {
    TempFolder folder;
    // The work factor 10 is also the last argument of the load below. A verifier with a lower
    // count than that argument is reported as damaged, so the two must be changed together.
    const DatabaseText saved(DatabaseLines(MakePasswordVerifier("pw", 10)));
    ASSERT_TRUE(SaveDatabase(saved, "anna", folder.Path()).Ok());

    // The old line must be gone after the load, which shows that loading replaces the text and
    // does not append to it.
    DatabaseText loaded(Lines{"stale"});
    const LoadReport report = LoadDatabase(loaded, "anna", "pw", folder.Path(), 10);
    EXPECT_EQ(report.outcome, LoadOutcome::Loaded);
    EXPECT_FALSE(report.decodingFailed);
    EXPECT_FALSE(report.verifierUpgraded);
    EXPECT_EQ(loaded.Lines(), saved.Lines());
    // The whole folder is listed, so a leftover temporary would be seen. A first save has no
    // earlier file to keep, hence no backup either.
    EXPECT_EQ(FileNames(folder.Db()), std::vector<std::string>{"anna.tdb"});
}

TEST(UserDatabase, WrongPasswordEmptiesTheTextAndWritesNothing) {
    TempFolder folder;
    StoreDatabase(folder, "anna", DatabaseLines(MakePasswordVerifier("pw", 10)));
    const std::string before = ReadBytes(UserDatabasePath(folder.Path(), "anna"));
    DatabaseText text;
    // The password differs from the stored one in case only, so a comparison that ignored case
    // would let it in.
    const LoadReport report = LoadDatabase(text, "anna", "PW", folder.Path(), 10);
    EXPECT_EQ(report.outcome, LoadOutcome::WrongPassword);
    EXPECT_EQ(report.message, "Неправильный пароль! Программа будет закрыта!");
    EXPECT_TRUE(text.Empty());
    EXPECT_EQ(ReadBytes(UserDatabasePath(folder.Path(), "anna")), before);
    EXPECT_EQ(FileNames(folder.Db()), std::vector<std::string>{"anna.tdb"});
}

TEST(UserDatabase, ClearTextPasswordOpensExactlyAndIsUpgradedOnTheNextSave) {
    TempFolder folder;
    StoreDatabase(folder, "anna", DatabaseLines("Secret"));
    DatabaseText text;
    // The work factor is left out here and below, so the program's own one is used. A clear-text
    // password has no count to be checked against it.
    EXPECT_EQ(LoadDatabase(text, "anna", "secret", folder.Path()).outcome,
              LoadOutcome::WrongPassword);

    const LoadReport report = LoadDatabase(text, "anna", "Secret", folder.Path());
    ASSERT_EQ(report.outcome, LoadOutcome::Loaded);
    EXPECT_TRUE(report.verifierUpgraded);
    // The upgrade is made with the real work factor.
    EXPECT_TRUE(text.Line(62).starts_with("pbkdf2-sha256$600000$"));
    EXPECT_EQ(text.Line(63), "<groups>");
    // The upgrade so far exists only in the loaded text. This save puts it in the file, which is
    // why the next load finds a verifier and reports no upgrade.
    ASSERT_TRUE(SaveDatabase(text, "anna", folder.Path()).Ok());

    DatabaseText again;
    const LoadReport reopened = LoadDatabase(again, "anna", "Secret", folder.Path());
    EXPECT_EQ(reopened.outcome, LoadOutcome::Loaded);
    EXPECT_FALSE(reopened.verifierUpgraded);
    EXPECT_EQ(again.Lines(), text.Lines());
}

TEST(UserDatabase, MissingDamagedAndPartlyDecodedFiles) {
    TempFolder folder;
    // Starting with a line in the text makes the Empty check below mean something: a failed load
    // has to clear what was there.
    DatabaseText text(Lines{"stale"});
    LoadReport report = LoadDatabase(text, "nobody", "pw", folder.Path());
    EXPECT_EQ(report.outcome, LoadOutcome::Missing);
    EXPECT_EQ(report.message, "Файл базы данных пользователя отсутствует или повреждён.");
    EXPECT_TRUE(text.Empty());

    Lines shortText = DatabaseLines("pw");
    shortText.resize(62);
    StoreDatabase(folder, "short", shortText);
    // The load before emptied the text, so it is filled again; otherwise the Empty check would
    // pass without the loader doing anything.
    text = DatabaseText(Lines{"stale"});
    report = LoadDatabase(text, "short", "pw", folder.Path());
    EXPECT_EQ(report.outcome, LoadOutcome::Damaged);
    EXPECT_EQ(report.message, "Файл базы данных пользователя отсутствует или повреждён.");
    EXPECT_TRUE(text.Empty());

    // A broken group after the whole text: the text loads and the failure is reported.
    const Lines whole = DatabaseLines(MakePasswordVerifier("pw", 10));
    WriteBytes(UserDatabasePath(folder.Path(), "broken"),
               EncodeDatabaseFile(JoinLines(whole)) + "QU-D\r\n");
    report = LoadDatabase(text, "broken", "pw", folder.Path(), 10);
    EXPECT_EQ(report.outcome, LoadOutcome::Loaded);
    EXPECT_TRUE(report.decodingFailed);
    EXPECT_EQ(text.Lines(), whole);

    // Joined to the db folder as it stands, this name would lead back to the file written above.
    // Missing, and not Loaded or Damaged, shows that a name with a path in it is refused before
    // any file is read.
    report = LoadDatabase(text, "../db/broken", "pw", folder.Path());
    EXPECT_EQ(report.outcome, LoadOutcome::Missing);
    EXPECT_TRUE(text.Empty());
}

TEST(UserDatabase, FailedSaveKeepsThePreviousFile) {
    TempFolder folder;
    const DatabaseText text(DatabaseLines("pw"));
    ASSERT_TRUE(SaveDatabase(text, "anna", folder.Path()).Ok());
    const std::string before = ReadBytes(UserDatabasePath(folder.Path(), "anna"));

    Lines headless = text.Lines().Copy();
    headless.resize(10);
    const Result<void> saved = SaveDatabase(DatabaseText(headless), "anna", folder.Path());
    ASSERT_FALSE(saved.Ok());
    EXPECT_EQ(saved.Error().message, "Ошибка!");
    EXPECT_EQ(ReadBytes(UserDatabasePath(folder.Path(), "anna")), before);

    // A folder under the database's own name cannot be replaced by a file, so the save fails at
    // the disk and not at the text.
    std::filesystem::create_directory(UserDatabasePath(folder.Path(), "blocked"));
    EXPECT_FALSE(SaveDatabase(text, "blocked", folder.Path()).Ok());
    // Neither failed save left a temporary. There is no backup of anna either, since the refused
    // save stopped before making one.
    EXPECT_EQ(FileNames(folder.Db()), (std::vector<std::string>{"anna.tdb", "blocked.tdb"}));
}

// A failed save says which file could not be written, the database, its backup or its
// temporary, and why; the database file stays as it was.
TEST(UserDatabase, AFailedSaveNamesTheFileThatCouldNotBeWrittenAndWhy) {
    TempFolder folder;
    const DatabaseText text(DatabaseLines("pw"));
    const std::filesystem::path database = UserDatabasePath(folder.Path(), "anna");
    const std::filesystem::path backup = UserBackupPath(folder.Path(), "anna");
    ASSERT_TRUE(SaveDatabase(text, "anna", folder.Path()).Ok());
    const std::string before = ReadBytes(database);

    // A database already exists, so the second save has to write a backup first. The inner folder
    // keeps the one in the way from being empty, so it cannot simply be replaced or removed.
    std::filesystem::create_directories(backup / "inside");
    const Result<void> saved = SaveDatabase(text, "anna", folder.Path());
    ASSERT_FALSE(saved.Ok());
    EXPECT_EQ(saved.Error().message, "Ошибка!\nНе удалось записать файл " + backup.string() +
                                         ". На месте файла находится папка.");
    EXPECT_EQ(ReadBytes(database), before);
    // With the backup's place free again, the next failure can only come from the database's own
    // path.
    std::filesystem::remove_all(backup);

    // The regular file must go first, because create_directories cannot make a folder where a file
    // stands.
    std::filesystem::remove(database);
    std::filesystem::create_directories(database / "inside");
    const Result<void> blocked = SaveDatabase(text, "anna", folder.Path());
    ASSERT_FALSE(blocked.Ok());
    EXPECT_EQ(blocked.Error().message, "Ошибка!\nНе удалось записать файл " + database.string() +
                                           ". На месте файла находится папка.");
}

// A disk that is full: a file system of 64 KiB of its own (root may mount one; others skip).
TEST(UserDatabase, AFullDiskIsNamedAsTheReason) {
    TempFolder folder;
    const std::string mount = "mount -t tmpfs -o size=64k tmpfs " + folder.Db().string();
    // The user is checked first, so a run without root never starts the mount command. A mount
    // that fails, as in a container without the right to it, skips the test too.
    if (::geteuid() != 0 || std::system((mount + " 2>/dev/null").c_str()) != 0) {
        GTEST_SKIP() << "a small file system to fill needs a tmpfs mount (root)";
    }
    Lines lines = DatabaseLines("pw");
    ASSERT_TRUE(SaveDatabase(DatabaseText(lines), "anna", folder.Path()).Ok());
    const std::string before = ReadBytes(UserDatabasePath(folder.Path(), "anna"));
    // 4000 lines of 60 characters are 240,000 bytes before line ends and encoding, far more than
    // the 65,536 of the file system, while the first save fits easily.
    lines.insert(lines.end(), 4000, std::string(60, 'x'));
    const Result<void> saved = SaveDatabase(DatabaseText(lines), "anna", folder.Path());
    // The files live in the mounted file system and vanish with it, so bytes and names are read
    // before the umount.
    const std::string after = ReadBytes(UserDatabasePath(folder.Path(), "anna"));
    const std::vector<std::string> names = FileNames(folder.Db());
    // Unmounting comes before the ASSERT lines: a failed ASSERT leaves the test at once, and the
    // mount would then stay in the folder that TempFolder tries to remove.
    EXPECT_EQ(std::system(("umount " + folder.Db().string()).c_str()), 0);

    ASSERT_FALSE(saved.Ok());
    // Only the start of the temporary's name is compared, up to its fixed prefix; the reason at
    // the end of the message is checked apart.
    const std::string temporary = "Ошибка!\nНе удалось записать файл " + folder.Db().string() +
                                  "/" + std::string(kTemporaryPrefix);
    EXPECT_EQ(saved.Error().message.substr(0, temporary.size()), temporary);
    EXPECT_TRUE(saved.Error().message.ends_with(". На диске нет свободного места."));
    EXPECT_EQ(after, before);
    // A first save makes no backup, so this one comes from the save that failed: the old file is
    // backed up before the new text is written out.
    EXPECT_EQ(names, (std::vector<std::string>{"anna.tdb", "anna.tdb.bak"}));
}

TEST(UserDatabase, EverySaveKeepsThePreviousGenerationAsBackup) {
    TempFolder folder;
    Lines lines = DatabaseLines(MakePasswordVerifier("pw", 10));
    ASSERT_TRUE(SaveDatabase(DatabaseText(lines), "anna", folder.Path()).Ok());
    const std::string first = ReadBytes(UserDatabasePath(folder.Path(), "anna"));
    // The extra line makes the two generations differ, so a backup holding the newer one would be
    // noticed.
    lines.push_back("added");
    ASSERT_TRUE(SaveDatabase(DatabaseText(lines), "anna", folder.Path()).Ok());
    EXPECT_EQ(ReadBytes(UserBackupPath(folder.Path(), "anna")), first);
    EXPECT_EQ(UserBackupPath(folder.Path(), "anna").filename(), "anna.tdb.bak");

    // The backup is a database file like any other: it opens with the same password.
    std::filesystem::copy_file(UserBackupPath(folder.Path(), "anna"),
                               UserDatabasePath(folder.Path(), "restored"));
    DatabaseText restored;
    ASSERT_EQ(LoadDatabase(restored, "restored", "pw", folder.Path(), 10).outcome,
              LoadOutcome::Loaded);
    // Without the added line these are again the lines of the first save, which is what the backup
    // must hold.
    lines.pop_back();
    EXPECT_EQ(restored.Lines(), lines);
}

TEST(UserDatabase, ADamagedFileIsCopiedUnderANameNoUserCanHave) {
    TempFolder folder;
    const std::string damaged = EncodeDatabaseFile(JoinLines(DatabaseLines("pw"))) + "QU-D\r\n";
    WriteBytes(UserDatabasePath(folder.Path(), "anna"), damaged);
    const Result<std::filesystem::path> first = KeepDamagedDatabase(folder.Path(), "anna");
    ASSERT_TRUE(first.Ok());
    EXPECT_EQ(first->filename(), "anna.tdb.damaged");
    EXPECT_EQ(ReadBytes(*first), damaged);

    // Other bytes than before, so that overwriting the first copy would show. The first copy has
    // no number and the second one ends in -2.
    WriteBytes(UserDatabasePath(folder.Path(), "anna"), "later damage");
    const Result<std::filesystem::path> second = KeepDamagedDatabase(folder.Path(), "anna");
    ASSERT_TRUE(second.Ok());
    EXPECT_EQ(second->filename(), "anna.tdb.damaged-2");
    EXPECT_EQ(ReadBytes(*first), damaged) << "an earlier copy is never replaced";
    EXPECT_EQ(ReadBytes(*second), "later damage");

    // Both a user without a file and a name with a path in it give a failed Result, not an
    // exception.
    EXPECT_FALSE(KeepDamagedDatabase(folder.Path(), "nobody").Ok());
    EXPECT_FALSE(KeepDamagedDatabase(folder.Path(), "../anna").Ok());
}

TEST(UserDatabase, AVerifierOutsideItsBoundsIsADamagedFile) {
    TempFolder folder;
    // The part after the count is the same for the first three verifiers, so the count alone
    // decides. 2147483647 and 10000001 are too high and 999 is just under the 1000 passed to the
    // load; the last two have no number to read.
    const std::string key = std::string("$") + "c2FsdHNhbHRzYWx0c2FsdA==" + "$" +
                            "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=";
    for (const std::string& verifier : {
             "pbkdf2-sha256$2147483647" + key,
             "pbkdf2-sha256$10000001" + key,
             "pbkdf2-sha256$999" + key,
             std::string("pbkdf2-sha256$abc"),
             std::string("pbkdf2-sha256$"),
         }) {
        StoreDatabase(folder, "anna", DatabaseLines(verifier));
        DatabaseText text;
        const LoadReport report = LoadDatabase(text, "anna", "pw", folder.Path(), 1000);
        EXPECT_EQ(report.outcome, LoadOutcome::Damaged) << verifier;
        EXPECT_EQ(report.message, "Файл базы данных пользователя отсутствует или повреждён.");
        EXPECT_TRUE(text.Empty());
    }
    // At the floor and in clear text a file still opens.
    StoreDatabase(folder, "anna", DatabaseLines(MakePasswordVerifier("pw", 1000)));
    DatabaseText text;
    EXPECT_EQ(LoadDatabase(text, "anna", "pw", folder.Path(), 1000).outcome, LoadOutcome::Loaded);
    StoreDatabase(folder, "anna", DatabaseLines("pw"));
    EXPECT_EQ(LoadDatabase(text, "anna", "pw", folder.Path(), 1000).outcome, LoadOutcome::Loaded);
}

// Derives a key at the lowest costs, for speed. EXPECT is used because ASSERT returns without a
// value and so does not compile in a function that returns one.
DatabaseKey CheapKey(std::string_view password) {
    Result<DatabaseKey> key = DatabaseKey::DeriveNew(password, kLowestKeyCosts);
    EXPECT_TRUE(key.Ok());
    return std::move(key).Value();
}

// Passes the lowest costs as the accepted floor too. Without them the loader applies its own floor
// and reports a file written with CheapKey as damaged.
LoadReport LoadCheaply(DatabaseText& text, const TempFolder& folder, std::string_view password) {
    return LoadDatabase(text, "anna", password, folder.Path(), 10, kLowestKeyCosts);
}

TEST(UserDatabase, TheEncryptedFormSavesBacksUpAndLoadsWithItsKey) {
    TempFolder folder;
    Lines lines = DatabaseLines(MakePasswordVerifier("pw", 10));
    const DatabaseKey key = CheapKey("pw");
    ASSERT_TRUE(SaveDatabase(DatabaseText(lines), "anna", folder.Path(), &key).Ok());
    const std::string first = ReadBytes(UserDatabasePath(folder.Path(), "anna"));
    EXPECT_TRUE(IsEncryptedDatabaseFile(first));
    EXPECT_EQ(first.find("<groups>"), std::string::npos);
    lines.push_back("added");
    ASSERT_TRUE(SaveDatabase(DatabaseText(lines), "anna", folder.Path(), &key).Ok());
    EXPECT_EQ(ReadBytes(UserBackupPath(folder.Path(), "anna")), first);

    DatabaseText loaded;
    const LoadReport report = LoadCheaply(loaded, folder, "pw");
    ASSERT_EQ(report.outcome, LoadOutcome::Loaded);
    EXPECT_FALSE(report.decodingFailed);
    ASSERT_NE(report.key, nullptr);
    // The key was derived again from the password and the salt kept in the file, so its salt must
    // match that of the key that saved it.
    EXPECT_EQ(report.key->Salt(), key.Salt());
    EXPECT_EQ(loaded.Lines(), lines);

    // The key the login keeps writes a file the same password opens again; without a key the
    // next save is of the Base64 form.
    ASSERT_TRUE(SaveDatabase(loaded, "anna", folder.Path(), report.key.get()).Ok());
    EXPECT_EQ(LoadCheaply(loaded, folder, "pw").outcome, LoadOutcome::Loaded);
    ASSERT_TRUE(SaveDatabase(loaded, "anna", folder.Path()).Ok());
    const LoadReport plain = LoadCheaply(loaded, folder, "pw");
    EXPECT_EQ(plain.outcome, LoadOutcome::Loaded);
    // A null key tells the caller that the file is of the Base64 form; passing it on to the next
    // save keeps that form.
    EXPECT_EQ(plain.key, nullptr);
    EXPECT_EQ(loaded.Lines(), lines);
}

TEST(UserDatabase, AnEncryptedFileThatIsDamagedOrOpenedWithAnotherPassword) {
    TempFolder folder;
    const Lines lines = DatabaseLines(MakePasswordVerifier("pw", 10));
    const DatabaseKey key = CheapKey("pw");
    ASSERT_TRUE(SaveDatabase(DatabaseText(lines), "anna", folder.Path(), &key).Ok());
    const std::filesystem::path file = UserDatabasePath(folder.Path(), "anna");
    const std::string whole = ReadBytes(file);

    DatabaseText text(Lines{"stale"});
    LoadReport report = LoadCheaply(text, folder, "PW");
    EXPECT_EQ(report.outcome, LoadOutcome::WrongPassword);
    EXPECT_EQ(report.message, "Неправильный пароль! Программа будет закрыта!");
    EXPECT_TRUE(text.Empty());
    // A refused password must not leave the caller with a key that a later save could use.
    EXPECT_EQ(report.key, nullptr);

    // The program's own floor refuses the cheap costs the test wrote, before deriving.
    report = LoadDatabase(text, "anna", "pw", folder.Path(), 10);
    EXPECT_EQ(report.outcome, LoadOutcome::Damaged);

    std::string header = whole;
    // Flipping one bit surely changes the byte. The password is right here, so the outcome must be
    // Damaged and not WrongPassword.
    header[20] = static_cast<char>(header[20] ^ 1);
    WriteBytes(file, header);
    report = LoadCheaply(text, folder, "pw");
    EXPECT_EQ(report.outcome, LoadOutcome::Damaged);
    EXPECT_EQ(report.message, "Файл базы данных пользователя отсутствует или повреждён.");

    // A file cut inside its only chunk keeps nothing, so it has no header.
    WriteBytes(file, whole.substr(0, whole.size() - 1));
    EXPECT_EQ(LoadCheaply(text, folder, "pw").outcome, LoadOutcome::Damaged);
}

TEST(UserDatabase, ALaterChunkThatFailsLeavesTheTextBeforeIt) {
    TempFolder folder;
    Lines lines = DatabaseLines(MakePasswordVerifier("pw", 10));
    for (int i = 0; i < 20000; ++i) {
        lines.push_back("line " + std::to_string(i));  // well past one chunk
    }
    const DatabaseKey key = CheapKey("pw");
    ASSERT_TRUE(SaveDatabase(DatabaseText(lines), "anna", folder.Path(), &key).Ok());
    const std::filesystem::path file = UserDatabasePath(folder.Path(), "anna");
    std::string bytes = ReadBytes(file);
    // The last byte belongs to the last chunk, so the chunks before it still decrypt.
    bytes.back() = static_cast<char>(bytes.back() ^ 1);
    WriteBytes(file, bytes);

    DatabaseText text;
    const LoadReport report = LoadCheaply(text, folder, "pw");
    ASSERT_EQ(report.outcome, LoadOutcome::Loaded);
    EXPECT_TRUE(report.decodingFailed);
    // More than 63 lines means that the header and its password line at 62 came through whole.
    ASSERT_GT(text.Size(), 63u);
    ASSERT_LT(text.Size(), lines.size());
    // The cut falls at a chunk's end, which may be inside a line, so the last line kept may be
    // partial. With 9000 lines left, index 8998 is compared and 8999 is not.
    EXPECT_EQ(text.Line(text.Size() - 2), lines[text.Size() - 2]);
}

// Only the path is built, so /p need not exist. The user name comes in as Windows-1251 bytes and
// the file name must be UTF-8.
TEST(UserDatabase, CyrillicNameGivesAUtf8FileName) {
    EXPECT_EQ(UserDatabasePath("/p", "\xC8\xE2\xE0\xED"), std::filesystem::path("/p/db/Иван.tdb"));
}

}  // namespace
}  // namespace plendra
