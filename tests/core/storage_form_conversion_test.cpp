/*
 * Converts real database files in a temporary folder between the plain Base64 form and the
 * encrypted one, and follows what happens to the copies beside them. A conversion reports an
 * outcome, and the tests compare file bytes before and after to show that a refused one changed
 * nothing. Encrypting the main file also yields the key, which ProtectPlainCopies then needs to
 * encrypt or remove the plain copies.
 */
#include "storage/database_copies.h"
#include "storage/database_file.h"
#include "storage/encrypted_database.h"
#include "storage/form_conversion.h"
#include "storage/line_file.h"
#include "storage/password.h"
#include "storage/user_database.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace plendra {
namespace {

using namespace test;  // TempFolder and the file helpers

// The 10 is the same cost that DatabaseLines gives to MakePasswordVerifier and the login below
// gives to LoadDatabase.
constexpr ConversionCosts kCheap{10, kLowestKeyCosts, kLowestKeyCosts};

Lines DatabaseLines(std::size_t records = 0) {
    Lines lines;
    for (int i = 0; i < 62; ++i) {
        lines.push_back(std::to_string(i));
    }
    lines.push_back(MakePasswordVerifier("pw", 10));
    lines.insert(lines.end(), {"<groups>", "</groups>"});
    for (std::size_t n = 1; n <= records; ++n) {
        lines.insert(lines.end(), {"<note>", std::to_string(n), "заметка", "</note>"});
    }
    return lines;
}

// What the text of an encrypted file reads as with the password, and how reading ended.
struct ReadBack {
    EncryptedTextRead read;
    std::string text;
};

ReadBack ReadEncrypted(const std::filesystem::path& file, std::string_view password = "pw") {
    ReadBack back;
    // The text arrives in pieces through the callback, so what was read before a failure is still
    // in back.text.
    back.read = ReadEncryptedText(file, password, kLowestKeyCosts, [&back](std::string_view bytes) {
                    back.text.append(bytes);
                }).Value();
    return back;
}

mode_t Mode(const std::filesystem::path& file) {
    struct stat status {};
    ::stat(file.c_str(), &status);
    // The mask drops the file type bits and leaves the permissions, 0600 being read and write for
    // the owner alone.
    return status.st_mode & 0777;
}

TEST(FormConversion, EncryptAndDecryptGiveTheSameTextAndRefuseWhatWouldLoseIt) {
    TempFolder folder;
    const std::filesystem::path file = UserDatabasePath(folder.Path(), "anna");
    const std::string text = JoinLines(DatabaseLines(3000));  // several chunks
    const std::string plainFile = EncodeDatabaseFile(text);
    WriteBytes(file, plainFile);

    // A wrong password is an outcome and not an error, so the Result still holds a value. The two
    // passwords differ only in letter case.
    EXPECT_EQ(EncryptDatabaseFile(file, "PW", kCheap)->outcome, ConversionOutcome::WrongPassword);
    EXPECT_EQ(ReadBytes(file), plainFile);
    const Result<Conversion> encrypted = EncryptDatabaseFile(file, "pw", kCheap);
    ASSERT_EQ(encrypted->outcome, ConversionOutcome::Converted);
    ASSERT_NE(encrypted->key, nullptr);
    EXPECT_EQ(Mode(file), 0600u);
    const ReadBack back = ReadEncrypted(file);
    EXPECT_TRUE(back.read.Complete());
    EXPECT_EQ(back.text, text);
    EXPECT_EQ(EncryptDatabaseFile(file, "pw", kCheap)->outcome, ConversionOutcome::AlreadyInForm);

    // A wrong password or a damaged chunk leaves the encrypted file as it is.
    const std::string encryptedFile = ReadBytes(file);
    EXPECT_EQ(DecryptDatabaseFile(file, "PW", kCheap)->outcome, ConversionOutcome::WrongPassword);
    std::string damaged = encryptedFile;
    // The middle of a file this long lies in the chunks, far behind the header. The password is
    // therefore still accepted and the outcome is Damaged, not WrongPassword.
    damaged[damaged.size() / 2] ^= 1;
    WriteBytes(file, damaged);
    EXPECT_EQ(DecryptDatabaseFile(file, "pw", kCheap)->outcome, ConversionOutcome::Damaged);
    EXPECT_EQ(ReadBytes(file), damaged);

    WriteBytes(file, encryptedFile);
    EXPECT_EQ(DecryptDatabaseFile(file, "pw", kCheap)->outcome, ConversionOutcome::Converted);
    // The way back restores the plain file byte for byte, not just its text.
    EXPECT_EQ(ReadBytes(file), plainFile);
    EXPECT_EQ(DecryptDatabaseFile(file, "pw", kCheap)->outcome, ConversionOutcome::AlreadyInForm);

    // A plain file that decodes only in part is not encrypted: the rest would be lost.
    std::string cut = plainFile;
    // '-' is not in the Base64 alphabet used here, so decoding stops just before the end.
    cut[cut.size() - 10] = '-';
    WriteBytes(file, cut);
    EXPECT_EQ(EncryptDatabaseFile(file, "pw", kCheap)->outcome, ConversionOutcome::Damaged);
    EXPECT_EQ(ReadBytes(file), cut);
    // A file that does not exist is an error of the Result itself, unlike the outcomes above.
    EXPECT_FALSE(EncryptDatabaseFile(folder.Db() / "absent.tdb", "pw", kCheap).Ok());
}

TEST(FormConversion, PlainCopiesAreEncryptedWholeOrRemoved) {
    TempFolder folder;
    const std::filesystem::path file = UserDatabasePath(folder.Path(), "anna");
    const std::string text = JoinLines(DatabaseLines(10));
    WriteBytes(file, EncodeDatabaseFile(text));
    // The extra line sets the backup apart from the main file, so reading it back shows that its
    // own content was encrypted.
    const std::string backup = EncodeDatabaseFile(text + "later\r\n");
    std::string damaged = EncodeDatabaseFile(text);
    damaged[damaged.size() - 4] = '-';
    // Where decoding stops is kept, to compare with the same copy after encryption.
    const DecodedFile damagedRead = DecodeDatabaseFile(damaged);
    ASSERT_FALSE(damagedRead.ok);
    WriteBytes(file.string() + ".bak", backup);
    WriteBytes(file.string() + ".damaged", damaged);
    WriteBytes(file.string() + ".damaged-2", damaged);
    // Not copies of this user's file.
    WriteBytes(file.string() + ".damaged-x", "other");
    // Begins with "anna.tdb" as well, but belongs to another file name, so matching by prefix
    // alone would wrongly take it.
    WriteBytes(folder.Db() / "anna.tdb2.bak", "other");
    EXPECT_EQ(PlainDatabaseCopies(file).size(), 3u);

    const Result<Conversion> encrypted = EncryptDatabaseFile(file, "pw", kCheap);
    ASSERT_TRUE(ProtectPlainCopies(file, *encrypted->key, PlainCopies::Encrypt).Ok());
    EXPECT_TRUE(PlainDatabaseCopies(file).empty());
    // The three copies are still there and still count as copies; they are just no longer plain.
    EXPECT_EQ(DatabaseCopies(file).size(), 3u);

    // The backup reads as the text it held; the damaged copy still stops where it stopped.
    const ReadBack backupBack = ReadEncrypted(file.string() + ".bak");
    // A copy is encrypted as the Base64 file it was, not as its decoded text. That is why even a
    // damaged one can be restored exactly.
    EXPECT_EQ(backupBack.read.content, EncryptedContent::Base64File);
    EXPECT_TRUE(backupBack.read.Complete());
    EXPECT_EQ(backupBack.text, text + "later\r\n");
    const ReadBack damagedBack = ReadEncrypted(file.string() + ".damaged-2");
    // No chunk failed: the encryption is intact, and the fault reported next lies in the Base64
    // inside it.
    EXPECT_FALSE(damagedBack.read.chunkFailure.has_value());
    EXPECT_EQ(damagedBack.read.copyFailedLine, damagedRead.failedLine);
    EXPECT_EQ(damagedBack.read.copyFailedColumn, damagedRead.failedColumn);
    EXPECT_EQ(damagedBack.text, damagedRead.bytes);
    EXPECT_EQ(Mode(file.string() + ".damaged"), 0600u);

    // A restored backup logs in; decrypted, a copy gets its very bytes back.
    std::filesystem::copy_file(file.string() + ".bak", folder.Db() / "restored.tdb");
    DatabaseText loaded;
    const LoadReport report =
        LoadDatabase(loaded, "restored", "pw", folder.Path(), 10, kLowestKeyCosts);
    EXPECT_EQ(report.outcome, LoadOutcome::Loaded);
    EXPECT_NE(report.key, nullptr);
    EXPECT_EQ(JoinLines(loaded.Lines()), text + "later\r\n");
    // This also makes .damaged the one plain copy again, which sets up the removal below.
    ASSERT_EQ(DecryptDatabaseFile(file.string() + ".damaged", "pw", kCheap)->outcome,
              ConversionOutcome::Converted);
    EXPECT_EQ(ReadBytes(file.string() + ".damaged"), damaged);

    ASSERT_TRUE(ProtectPlainCopies(file, *encrypted->key, PlainCopies::Remove).Ok());
    // Only anna.tdb.damaged is gone. The encrypted copies stay, and so do the files that are not
    // copies of this database.
    EXPECT_EQ(FileNames(folder.Db()),
              (std::vector<std::string>{"anna.tdb", "anna.tdb.bak", "anna.tdb.damaged-2",
                                        "anna.tdb.damaged-x", "anna.tdb2.bak", "restored.tdb"}));
}

}  // namespace
}  // namespace plendra
