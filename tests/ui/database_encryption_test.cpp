// The encrypted form of a user's database file in the program: switched on and off in the
// settings window, logged in to, saved and kept when damaged.

#include "app/main_form.h"
#include "app/settings.h"
#include "storage/companion_file.h"
#include "storage/database_file.h"
#include "storage/encrypted_database.h"
#include "storage/form_conversion.h"
#include "storage/line_file.h"
#include "storage/password.h"
#include "support/locale.h"
#include "support/program_fixture.h"
#include "widgets/cp1251.h"
#include "widgets/path_conversion.h"

#include <QCheckBox>
#include <QFile>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

using namespace plendra;
using namespace plendra::test;

namespace {

// A change that alters nothing and reports success. Passed to ChangeDatabase it still makes the
// program save, so a test can look at the file and the backup that a save leaves while the text
// stays the same.
const auto kNoChange = [](DatabaseText&) -> Result<void> { return {}; };

// A damaged file of the Base64 form: it decodes up to its last group.
std::string DamagedBase64File(const Lines& text) {
    // The character put in is not in the standard Base64 alphabet and lands four from the end, on
    // the first character of the last group of four: in 12 encoded characters that is index 8. The
    // text must encode to at least four characters, or the unsigned subtraction would wrap round.
    std::string file = EncodeDatabaseFile(JoinLines(text));
    file[file.size() - 4] = '-';
    return file;
}

// Looks at the file on disk and not at what the main window believes about it. The tests check
// DatabaseEncrypted beside this, so a flag that disagrees with the file shows up.
bool Encrypted(const QString& file) {
    return FileIsEncrypted(FileSystemPath(file));
}

}  // namespace

// Switching the form in the settings window.
class EncryptionSwitchTest : public LoggedInTest {
    Q_OBJECT

    QString DatabaseFile(const QString& suffix = QString()) {
        // The suffix goes after the whole name, so ".bak" gives db/<user>.tdb.bak; without a
        // suffix this is the file the program works on.
        return Program().folder.File(QStringLiteral("db/%1.tdb%2").arg(User(), suffix));
    }
    TForm2& Settings() { return Program().Windows().Settings(); }
    QCheckBox& EncryptBox() { return Control<QCheckBox>(Settings(), "EncryptDatabase"); }
    // Shows the settings, sets the check box and presses "Применить".
    void Apply(bool encrypt) {
        // The click runs the whole switch before it returns, with the password dialog and the
        // question about copies inside it. Whatever the scripted dialogs and messages should
        // answer must therefore be queued before Apply is called.
        Settings().show();
        EncryptBox().setChecked(encrypt);
        Control<QPushButton>(Settings(), "ApplyButton").click();
    }
    // A backup (after one save) and a kept damaged file beside the user's plain file.
    void MakePlainCopies() {
        // The save comes first because it is what turns the existing file into the backup; the
        // damaged file is then made from the text just saved. A failed QVERIFY leaves this helper
        // but not the test that called it.
        QVERIFY(Main().ChangeDatabase(kNoChange));
        Program().folder.Write(QStringLiteral("db/%1.tdb.damaged").arg(User()),
                               QByteArray::fromStdString(DamagedBase64File(SavedDatabase())));
    }

  private slots:
    void initTestCase() { PinRussianLocale(); }

    void tickedItAsksThePasswordThenEncryptsTheFileAndItsCopies() {
        MakePlainCopies();
        // Read now, because the switch rewrites this file in its encrypted form and the plain
        // bytes are needed further down for the comparison.
        const std::string damaged =
            Program().folder.Read("db/" + User() + ".tdb.damaged").toStdString();
        Settings().show();
        QVERIFY(!EncryptBox().isChecked());
        QCOMPARE(WithoutMnemonic(EncryptBox().text()),
                 QStringLiteral("Шифровать файл базы данных"));

        // One password and one answer are queued, and the counts after Apply check that one
        // password dialog and one message box were used: a single question covers both copies.
        Program().services.dialogs.passwords.push_back(Password());
        Messages().AnswerNext(false);  // encrypt the copies, do not remove them
        Apply(true);
        QCOMPARE(Program().services.dialogs.passwordDialogs.size(), std::size_t(1));
        QVERIFY(Main().DatabaseEncrypted());
        QVERIFY(Encrypted(DatabaseFile()));
        // The saved text, read back from the encrypted file, must equal the text in memory: the
        // switch changes the form of the file and none of its lines.
        QCOMPARE(SavedDatabase(), Main().Database().Lines());
        QCOMPARE(Messages().Boxes().size(), std::size_t(1));
        QCOMPARE(Messages().Boxes()[0].kind, ScriptedMessages::Kind::Ask);
        // One arg call fills both places marked %1, so the two file names in the list carry the
        // same user name.
        QCOMPARE(Messages().Boxes()[0].text,
                 QStringLiteral("Эти копии файла базы данных не зашифрованы:\n%1.tdb.bak\n"
                                "%1.tdb.damaged\nУдалить их? Если нет, они тоже будут "
                                "зашифрованы.")
                     .arg(User()));
        QVERIFY(Encrypted(DatabaseFile(".bak")));
        QVERIFY(Encrypted(DatabaseFile(".damaged")));

        // The damaged copy, encrypted, still stops where it stopped.
        const DecodedFile plainRead = DecodeDatabaseFile(damaged);
        // ReadEncryptedText hands the decrypted bytes over piece by piece, so the callback appends
        // them, and the whole is compared once reading has ended.
        std::string decrypted;
        const Result<EncryptedTextRead> read = ReadEncryptedText(
            FileSystemPath(DatabaseFile(".damaged")), ToCp1251(Password()), kLowestKeyCosts,
            [&decrypted](std::string_view bytes) { decrypted.append(bytes); });
        // Two things must survive the encryption of a damaged copy: the line at which decoding
        // failed, and the bytes that could be read before it. Without the first, the copy would
        // pass for an undamaged file after decryption.
        QCOMPARE(read->copyFailedLine, plainRead.failedLine);
        QCOMPARE(decrypted, plainRead.bytes);

        // Every later save keeps the form, and the window shows it.
        QVERIFY(Main().ChangeDatabase(kNoChange));
        QVERIFY(Encrypted(DatabaseFile()));
        QVERIFY(Encrypted(DatabaseFile(".bak")));
        // Apply ticked the box itself, so its state right after that proves little. Hiding and
        // showing the window checks that the tick is there on a new showing too.
        Settings().hide();
        Settings().show();
        QVERIFY(EncryptBox().isChecked());
    }

    void aWrongOrCancelledPasswordWritesNothing_data() {
        // The value the password dialog returns. An absent value stands for a cancelled dialog,
        // which is why the column is an optional and not a plain string.
        QTest::addColumn<std::optional<QString>>("typed");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("typo") << std::optional<QString>(Password() + "x")
                              << QStringList{
                                     "Неправильный пароль! Файл базы данных не "
                                     "зашифрован."};
        // Cancelling is the user's own choice, so no message is expected, while a mistyped
        // password is reported.
        QTest::newRow("cancelled") << std::optional<QString>() << QStringList{};
    }
    void aWrongOrCancelledPasswordWritesNothing() {
        QFETCH(std::optional<QString>, typed);
        QFETCH(QStringList, messages);
        MakePlainCopies();
        // The file's bytes and the text in memory are recorded after MakePlainCopies, since that
        // helper saves the database once and would otherwise be part of the difference.
        const QByteArray before = Program().folder.Read("db/" + User() + ".tdb");
        const Lines text = Main().Database().Lines().Copy();
        // Another setting is changed together with the encryption. The comparison of the text in
        // memory at the end then also covers what Apply might have done with the other settings
        // before the password was refused.
        QCheckBox& closeBox = Control<QCheckBox>(Settings(), "CloseB");
        Settings().show();
        closeBox.setChecked(!closeBox.isChecked());
        Program().services.dialogs.passwords.push_back(typed);
        Apply(true);
        QCOMPARE(Messages().Texts(), messages);
        QVERIFY(!Main().DatabaseEncrypted());
        QCOMPARE(Program().folder.Read("db/" + User() + ".tdb"), before);
        // The backup is still the plain one from MakePlainCopies; had the program begun to convert
        // the copies before checking the password, it would be encrypted here.
        QVERIFY(!Encrypted(DatabaseFile(".bak")));
        QCOMPARE(Main().Database().Lines().Copy(), text);
        QVERIFY(Settings().isVisible());
    }

    void thePlainCopiesGoWhenTheUserSaysSo() {
        MakePlainCopies();
        Program().services.dialogs.passwords.push_back(Password());
        // True agrees to the removal of the plain copies; the same question answered with false
        // has them encrypted instead.
        Messages().AnswerNext(true);
        Apply(true);
        QVERIFY(Encrypted(DatabaseFile()));
        QVERIFY(!QFile::exists(DatabaseFile(".damaged")));
        // The backup the encrypting save made, of the plain file, is one of them.
        QVERIFY(!QFile::exists(DatabaseFile(".bak")));
    }

    void untickedItWritesTheBase64FormAgain() {
        // The identities beside the database take its form, back and forth.
        const QByteArray identities = "7\tcontact\tuid-7\r\n";
        // Written before the first switch, so that the switch finds the file and has to convert it
        // along with the database.
        Program().folder.Write(QStringLiteral("db/%1.ids").arg(User()), identities);
        const QString identitiesFile =
            Program().folder.File(QStringLiteral("db/%1.ids").arg(User()));
        Program().services.dialogs.passwords.push_back(Password());
        Apply(true);
        QVERIFY(Encrypted(DatabaseFile()));
        QVERIFY(Encrypted(identitiesFile));
        // The key is taken from the main window after the switch: the companion file opens with
        // the key of the database and needs no password of its own.
        QCOMPARE(*ReadCompanionFile(FileSystemPath(identitiesFile), Main().DatabaseFileKey()),
                 identities.toStdString());
        Apply(false);
        QVERIFY(!Main().DatabaseEncrypted());
        // Still one dialog after two switches: the one queued password went to the encryption, and
        // going back to the Base64 form asks for none.
        QCOMPARE(Program().services.dialogs.passwordDialogs.size(), std::size_t(1));
        // The raw bytes go through the Base64 decoder directly, which proves the form of the file
        // as well as its text.
        const Result<std::string> file = ReadFileBytes(FileSystemPath(DatabaseFile()));
        const DecodedFile decoded = DecodeDatabaseFile(*file);
        QVERIFY(decoded.ok);
        QCOMPARE(SplitLines(decoded.bytes), Main().Database().Lines());
        QCOMPARE(Program().folder.Read(QStringLiteral("db/%1.ids").arg(User())), identities);
        // The backup is the encrypted generation before; the next save replaces it.
        QVERIFY(Encrypted(DatabaseFile(".bak")));
        QVERIFY(Main().ChangeDatabase(kNoChange));
        QVERIFY(!Encrypted(DatabaseFile(".bak")));
    }
};

// Logins to an encrypted file.
class EncryptedLoginTest : public QObject {
    Q_OBJECT

    static QString User() { return QStringLiteral("Вера"); }
    // Lower case matters here: the wrong-password test passes the same word in capitals.
    static QString Password() { return QStringLiteral("ключ"); }

    static QString File(const ProgramFixture& program, const QString& suffix = QString()) {
        return program.folder.File(QStringLiteral("db/%1.tdb%2").arg(User(), suffix));
    }
    // A new account whose file is then encrypted, as plendra-cli encrypt does it.
    static void CreateEncryptedUser(ProgramFixture& program) {
        // The account begins with a plain file and is converted before anyone logs in, so these
        // tests meet an encrypted file at login. That is why they build a ProgramFixture of their
        // own and do not start from LoggedInTest.
        QVERIFY(program.CreateUser(User(), Password()));
        // Key derivation is slow by design, so the tests ask for low costs to keep each account
        // quick to make.
        const ConversionCosts cheap{ProgramFixture::kTestVerifierIterations, kLowestKeyCosts,
                                    kLowestKeyCosts};
        const Result<Conversion> encrypted =
            EncryptDatabaseFile(FileSystemPath(File(program)), ToCp1251(Password()), cheap);
        QCOMPARE(encrypted->outcome, ConversionOutcome::Converted);
    }

  private slots:
    void initTestCase() { PinRussianLocale(); }

    void theLoginKeepsTheKeyAndEverySaveTheForm() {
        ProgramFixture program;
        CreateEncryptedUser(program);
        QVERIFY(program.LogIn(User(), Password()));
        QVERIFY(program.Main().isEnabled());
        QVERIFY(program.services.messages.Boxes().empty());
        QVERIFY(program.Main().DatabaseEncrypted());
        QVERIFY(program.Main().ChangeDatabase(kNoChange));
        QVERIFY(Encrypted(File(program)));
        // The backup is encrypted too, because the file this save replaced was already in that
        // form.
        QVERIFY(Encrypted(File(program, ".bak")));
        QCOMPARE(program.SavedDatabase(User(), Password()), program.Main().Database().Lines());
    }

    void aWrongPasswordEndsTheProgramAndWritesNothing() {
        ProgramFixture program;
        CreateEncryptedUser(program);
        const QByteArray before = program.folder.Read("db/" + User() + ".tdb");
        // Attached before the login, since a spy counts only what is emitted after it was made.
        QSignalSpy ended(&program.Main(), &TForm1::ProgramEnded);
        // True here means that the login was carried through, not that the password was accepted;
        // the message, the signal and the empty database show the refusal. The password differs
        // from the right one in case alone.
        QVERIFY(program.LogIn(User(), Password().toUpper()));
        QCOMPARE(program.services.messages.Texts(),
                 QStringList{"Неправильный пароль! Программа будет закрыта!"});
        QCOMPARE(ended.count(), 1);
        QVERIFY(program.Main().Database().Empty());
        QCOMPARE(program.folder.Read("db/" + User() + ".tdb"), before);
    }

    void aDamagedChunkLogsInWithWhatWasReadAndKeepsTheFileAside() {
        ProgramFixture program;
        QVERIFY(program.CreateUser(User(), Password()));
        // Enough records for several chunks, the last one then damaged.
        Lines lines = program.SavedDatabase(User(), Password());
        // Four lines a record, so 5000 records add 20000 lines after those of the new account.
        for (int n = 1; n <= 5000; ++n) {
            lines.insert(lines.end(), {"<note>", std::to_string(n), "Заметка", "</note>"});
        }
        // The key is derived here, apart from the program, so the login has only the password and
        // the file itself to work from.
        const Result<DatabaseKey> key =
            DatabaseKey::DeriveNew(ToCp1251(Password()), kLowestKeyCosts);
        std::string damaged = EncryptDatabaseBytes(JoinLines(lines), *key);
        // Flipping one bit changes the byte whatever its value was, which writing a fixed
        // character would not guarantee. The third byte from the end belongs to the last chunk, so
        // the chunks before it stay readable.
        damaged[damaged.size() - 3] ^= 1;
        program.folder.Write("db/" + User() + ".tdb", QByteArray::fromStdString(damaged));

        QVERIFY(program.LogIn(User(), Password()));
        QCOMPARE(program.services.messages.Texts(), QStringList{"Ошибка!"});
        QVERIFY(program.Main().DatabaseEncrypted());
        const std::size_t read = program.Main().Database().Size();
        // Fewer lines than were written, because the damaged end is missing, yet more than a
        // handful, because the chunks before it were kept.
        QVERIFY(read > 63 && read < lines.size());
        // The login's own message is dropped, so that the count below is of the messages the save
        // gives.
        program.services.messages.Clear();
        QVERIFY(program.Main().ChangeDatabase(kNoChange));
        QCOMPARE(program.services.messages.Texts().size(), 1);
        // The first save replaces the damaged file with the shorter text, so the original must be
        // found aside byte for byte, or the unread part would be lost for good.
        QCOMPARE(program.folder.Read("db/" + User() + ".tdb.damaged"),
                 QByteArray::fromStdString(damaged));
        QVERIFY(Encrypted(File(program)));
        QCOMPARE(program.SavedDatabase(User(), Password()), program.Main().Database().Lines());
    }
};

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    EncryptionSwitchTest encryptionSwitch;
    EncryptedLoginTest encryptedLogin;
    // The single | runs both classes even when one has failures, where || would skip the second.
    // qExec returns a count of failures, so 2 and 1 combine to 3, and the result is zero only if
    // both are zero.
    return QTest::qExec(&encryptionSwitch, argc, argv) | QTest::qExec(&encryptedLogin, argc, argv);
}
#include "database_encryption_test.moc"
