/*
 * Exercises the login window through a program fixture with its own folder of user files. A test
 * puts the user list and databases in place, shows the window or runs the whole program start,
 * makes a login attempt, and then looks at the message boxes, the ProgramEnded signal, the state
 * of the windows and the bytes on disk. The helpers at the top convert between plain lines and the
 * stored forms, and take a snapshot of the folder for before-and-after comparison. A spy or
 * snapshot has to be made before the action it is meant to judge.
 */
#include "app/enter.h"
#include "app/main_form.h"
#include "app/program_windows.h"
#include "storage/database_file.h"
#include "storage/line_file.h"
#include "storage/password.h"
#include "support/locale.h"
#include "support/program_fixture.h"
#include "support/test_environment.h"
#include "widgets/cp1251.h"
#include "widgets/report_rows.h"

#include <QComboBox>
#include <QDirIterator>
#include <QFile>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include <filesystem>

using namespace plendra;
using namespace plendra::test;

namespace {

// Ends the last line with CR LF as well, so {"a", "b"} becomes "a\r\nb\r\n"; an empty list still
// gives one empty line.
QByteArray Cp1251Lines(const QStringList& lines) {
    return QByteArray::fromStdString(ToCp1251(lines.join(QStringLiteral("\r\n")) + "\r\n"));
}

// Reverses what WriteDatabase does to the text, so a test can look at single lines of a saved
// database.
Lines DecodedLines(const QByteArray& file) {
    return SplitLines(DecodeDatabaseFile(file.toStdString()).bytes);
}

// Stores text as the user database file of user, in the file form.
void WriteDatabase(const ProgramFixture& program, const QString& user, const Lines& text) {
    program.folder.Write(QStringLiteral("db/%1.tdb").arg(user),
                         QByteArray::fromStdString(EncodeDatabaseFile(JoinLines(text))));
}

// The template database with line62 in place of its line 62.
Lines TemplateWithLine62(const ProgramFixture& program, const std::string& line62) {
    // The template is split as it is read, without decoding; only WriteDatabase puts the text into
    // the file form.
    Lines text = SplitLines(program.folder.Read(QStringLiteral("db/default.tdb")).toStdString());
    // Lines count from 0, so this is the 63rd line, the place of the password or its verifier. A
    // template with fewer lines makes at() throw.
    text.at(62) = line62;
    return text;
}

// Every file under the program folder with its bytes.
QMap<QString, QByteArray> AllFiles(const ProgramFixture& program) {
    // Keyed by path, so two snapshots compare equal whatever order the folder was walked in, and
    // differ when a file was added, removed or changed.
    QMap<QString, QByteArray> files;
    // Hidden files are listed too, so one left behind by a login also shows up as a difference.
    QDirIterator it(program.folder.Path(), QDir::Files | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) {
            files.insert(path, file.readAll());
        }
    }
    return files;
}

// Runs the start of the program up to the login window, as Main() does.
void StartProgram(ProgramFixture& program) {
    program.Main().show();
    program.Main().StartEntranceFade();
    // Waits with the event loop running, which lets the entrance fade move on; the login window
    // has up to 2 seconds to appear.
    QTRY_VERIFY_WITH_TIMEOUT(program.Windows().Login().isVisible(), 2000);
}

}  // namespace

// Qt Test runs each private slot as a test, and feeds a slot from the rows of the slot with the
// same name plus _data. Each test builds its own ProgramFixture, so accounts and messages do not
// carry over; the default QLocale is shared by the whole process and has to be put back by the
// test that changes it.
class LoginTest : public QObject {
    Q_OBJECT

  private slots:
    void startShowsLoginOverDisabledMain() {
        ProgramFixture program;
        StartProgram(program);
        QVERIFY(!program.Main().isEnabled());
        QCOMPARE(program.Windows().Login().windowTitle(), QStringLiteral("Вход..."));
    }

    void usersAreListedAlphabeticallyWithNoneChosen() {
        ProgramFixture program;
        // The names tell alphabetical order from order by character code: by code "Ёлка" would
        // come before "Анна", and the lower-case "борис" after "Яна".
        program.folder.Write(QStringLiteral("db/list.tpc"),
                             Cp1251Lines({"Яна", "борис", "Анна", "Ёлка", "Жанна"}));
        TForm22& login = program.Windows().Login();
        login.show();
        QCOMPARE(ListedUsers(login), QStringList({"Анна", "борис", "Ёлка", "Жанна", "Яна"}));
        // An index of -1 is how QComboBox says that no item is current.
        QCOMPARE(Control<QComboBox>(login, QStringLiteral("users")).currentIndex(), -1);
    }

    // Whatever the user's locale, the login list has the order of the program's other lists.
    void usersAreListedInTheOrderOfTheOtherLists_data() {
        QTest::addColumn<QLocale>("locale");
        QTest::newRow("C") << QLocale::c();
        QTest::newRow("ru_RU") << QLocale(QLocale::Russian, QLocale::Russia);
        QTest::newRow("en_US") << QLocale(QLocale::English, QLocale::UnitedStates);
    }
    void usersAreListedInTheOrderOfTheOtherLists() {
        QFETCH(QLocale, locale);
        const QStringList names{"Яна", "bob", "Анна", "Alice", "ёж", "Zed"};
        ProgramFixture program;
        program.folder.Write(QStringLiteral("db/list.tpc"), Cp1251Lines(names));
        // Set before either list is sorted, so that both the report rows and the login list are
        // ordered under the locale of this row.
        QLocale::setDefault(locale);
        std::vector<ReportRow> rows;
        for (const QString& name : names) {
            // The name goes in twice: as the only column, which the sort goes by, and as the key,
            // which is read back afterwards.
            rows.push_back({{name}, name});
        }
        // The expected order comes from the sort the other lists use, not from a fixed list, so
        // the test holds the two orders together.
        SortByFirstColumn(rows);
        QStringList listOrder;
        for (const ReportRow& row : rows) {
            listOrder << row.key;
        }
        TForm22& login = program.Windows().Login();
        login.show();
        const QStringList listed = ListedUsers(login);
        // Comes before the comparison because a failing QCOMPARE returns at once, which would
        // leave this row's locale in force for later tests.
        PinRussianLocale();
        QCOMPARE(listed, listOrder);
    }

    void missingUserListGivesEmptyList() {
        ProgramFixture program;
        QFile::remove(program.folder.File(QStringLiteral("db/list.tpc")));
        TForm22& login = program.Windows().Login();
        login.show();
        QVERIFY(ListedUsers(login).isEmpty());
        QVERIFY(program.services.messages.Boxes().empty());
    }

    void enterWithoutChosenUserDoesNothing() {
        ProgramFixture program;
        QVERIFY(program.CreateUser(QStringLiteral("Анна"), QStringLiteral("пароль")));
        TForm22& login = program.Windows().Login();
        login.show();
        // The password is the right one for the only account created, so the missing choice of
        // user is the one thing that can hold the login back.
        Control<QLineEdit>(login, QStringLiteral("pass")).setText(QStringLiteral("пароль"));
        QSignalSpy ended(&program.Main(), &TForm1::ProgramEnded);
        Control<QPushButton>(login, QStringLiteral("EnterButton")).click();
        QVERIFY(program.services.messages.Boxes().empty());
        QVERIFY(login.isVisible());
        QVERIFY(program.Main().UserName().isEmpty());
        QCOMPARE(ended.count(), 0);
    }

    void wrongPasswordEndsProgramAndWritesNothing_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("typed");
        QTest::newRow("other letter case") << QStringLiteral("пароль") << QStringLiteral("Пароль");
        // The typed text begins with the whole stored password, so a comparison that stopped at
        // the stored length would wrongly accept it.
        QTest::newRow("one letter more") << QStringLiteral("пароль") << QStringLiteral("пароль1");
    }

    void wrongPasswordEndsProgramAndWritesNothing() {
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        ProgramFixture program;
        QVERIFY(program.CreateUser(QStringLiteral("Анна"), stored));
        // Taken after the account is created, so that only the login attempt can make a
        // difference.
        const QMap<QString, QByteArray> before = AllFiles(program);
        QSignalSpy ended(&program.Main(), &TForm1::ProgramEnded);

        // LogIn returns true although the password is wrong: its result does not say whether the
        // user got in. The checks below do.
        QVERIFY(program.LogIn(QStringLiteral("Анна"), typed));

        QCOMPARE(ended.count(), 1);
        QCOMPARE(program.services.messages.Texts(),
                 QStringList({"Неправильный пароль! Программа будет закрыта!"}));
        QCOMPARE(AllFiles(program), before);
        QVERIFY(
            Control<QLineEdit>(program.Windows().Login(), QStringLiteral("pass")).text().isEmpty());
        QVERIFY(!QFile::exists(program.folder.File(QStringLiteral("db/temp.tmp"))));
        // Nothing of the user's database may stay in the main window after a refused password.
        QVERIFY(program.Main().Database().Empty());
    }

    // A database file is bound to its own password, not to the name it is stored under: a copy
    // under another user's name does not open with that user's password, and nothing is
    // written.
    void databaseCopiedToAnotherNameDoesNotOpenWithThatNamesPassword() {
        ProgramFixture program;
        QVERIFY(program.CreateUser(QStringLiteral("Анна"), QStringLiteral("альфа")));
        QVERIFY(program.CreateUser(QStringLiteral("Борис"), QStringLiteral("бета")));
        // The bytes are copied in their stored form, replacing the file that "бета" would have
        // opened.
        program.folder.Write(QStringLiteral("db/Борис.tdb"),
                             program.folder.Read(QStringLiteral("db/Анна.tdb")));
        // The snapshot follows the copying, so the replaced file counts as the starting state.
        const QMap<QString, QByteArray> before = AllFiles(program);
        QSignalSpy ended(&program.Main(), &TForm1::ProgramEnded);

        QVERIFY(program.LogIn(QStringLiteral("Борис"), QStringLiteral("бета")));

        QCOMPARE(ended.count(), 1);
        QCOMPARE(program.services.messages.Texts(),
                 QStringList({"Неправильный пароль! Программа будет закрыта!"}));
        QVERIFY(program.Main().Database().Empty());
        QCOMPARE(AllFiles(program), before);
    }

    void unavailableDatabaseKeepsLoginOpen_data() {
        QTest::addColumn<bool>("fileExists");
        QTest::newRow("missing file") << false;
        QTest::newRow("fewer than 63 lines") << true;
    }

    void unavailableDatabaseKeepsLoginOpen() {
        QFETCH(bool, fileExists);
        ProgramFixture program;
        // The user is listed without an account being created, so in the first row there is a name
        // to choose but no database file behind it.
        program.folder.Write(QStringLiteral("db/list.tpc"), Cp1251Lines({"Борис"}));
        if (fileExists) {
            WriteDatabase(program, QStringLiteral("Борис"), Lines{"0", "1", "2"});
        }
        StartProgram(program);
        QSignalSpy ended(&program.Main(), &TForm1::ProgramEnded);

        QVERIFY(program.LogIn(QStringLiteral("Борис"), QStringLiteral("секрет")));

        QCOMPARE(program.services.messages.Texts(),
                 QStringList(
                     QStringLiteral("Файл базы данных пользователя отсутствует или повреждён.")));
        // Unlike a wrong password, an unusable database does not end the program; the user can
        // choose again.
        QCOMPARE(ended.count(), 0);
        TForm22& login = program.Windows().Login();
        QVERIFY(login.isVisible());
        QVERIFY(!program.Main().isEnabled());
        QCOMPARE(Control<QComboBox>(login, QStringLiteral("users")).currentText(),
                 QStringLiteral("Борис"));
        // The typed password is gone: the next attempt starts from an empty field.
        QVERIFY(Control<QLineEdit>(login, QStringLiteral("pass")).text().isEmpty());
        QTest::qWait(20);  // the login fade would have run by now
        QVERIFY(login.isVisible());
        // Full opacity shows that no fade had begun, which visibility alone would not tell.
        QCOMPARE(login.windowOpacity(), 1.0);
    }

    // Checking the password and decoding take a moment: the busy cursor shows meanwhile (the
    // boxes of the login open under it) and is gone afterwards, whichever way the login ended.
    void theBusyCursorShowsOnlyWhileTheLoginWorks_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("fileExists");
        // The number of message boxes the row expects. With 0 the loop over the boxes checks
        // nothing, and only the cursor check at the end counts.
        QTest::addColumn<int>("boxes");
        QTest::newRow("logged in") << QStringLiteral("пароль") << true << 0;
        QTest::newRow("wrong password") << QStringLiteral("Пароль") << true << 1;
        QTest::newRow("missing file") << QStringLiteral("пароль") << false << 1;
    }

    void theBusyCursorShowsOnlyWhileTheLoginWorks() {
        QFETCH(QString, typed);
        QFETCH(bool, fileExists);
        QFETCH(int, boxes);
        ProgramFixture program;
        QVERIFY(program.CreateUser(QStringLiteral("Анна"), QStringLiteral("пароль")));
        if (!fileExists) {
            // The account is created first and its file removed afterwards, so the name is still
            // in the list.
            QVERIFY(QFile::remove(program.folder.File(QStringLiteral("db/Анна.tdb"))));
        }
        StartProgram(program);
        QVERIFY(program.LogIn(QStringLiteral("Анна"), typed));

        QCOMPARE(int(program.services.messages.Boxes().size()), boxes);
        for (const ScriptedMessages::Box& box : program.services.messages.Boxes()) {
            QVERIFY2(box.busy, qPrintable(box.text));
        }
        // Override cursors form a stack, and a null pointer means it is empty; one set without a
        // matching restore would still be found here.
        QCOMPARE(QGuiApplication::overrideCursor(), nullptr);
    }

    void successfulLoginFadesLoginWindowOut() {
        ProgramFixture program;
        QVERIFY(program.CreateUser(QStringLiteral("Анна"), QStringLiteral("пароль")));
        StartProgram(program);

        QVERIFY(program.LogIn(QStringLiteral("Анна"), QStringLiteral("пароль")));

        QVERIFY(program.Main().isEnabled());
        QCOMPARE(program.Main().windowOpacity(), 1.0);
        QCOMPARE(program.Main().UserName(), QStringLiteral("Анна"));
        QVERIFY(program.Main().Database().HasHeader());
        // A second press while the window fades out does not log in again.
        QVERIFY(!program.Windows().Login().isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(!program.Windows().Login().isVisible(), 2000);
        QVERIFY(program.services.messages.Boxes().empty());
    }

    // The next start chooses the user who logged in last, noted beside the users' files in a
    // file of the owner's alone; a name no longer listed, or no note, chooses nobody.
    void theNextStartChoosesTheUserWhoLoggedInLast() {
        ProgramFixture program;
        QVERIFY(program.CreateUser(QStringLiteral("Анна"), QStringLiteral("1")));
        QVERIFY(program.CreateUser(QStringLiteral("Борис"), QStringLiteral("2")));
        // Imitates a restart: a second set of windows over the same services reads the same folder
        // afresh and is destroyed on return. An empty string stands for no choice.
        const auto chosenAtStart = [&] {
            ProgramWindows started(program.services.services);
            started.Login().show();
            auto& users = Control<QComboBox>(started.Login(), QStringLiteral("users"));
            return users.currentIndex() < 0 ? QString() : users.currentText();
        };
        QCOMPARE(chosenAtStart(), QString());

        QVERIFY(program.LogIn(QStringLiteral("Борис"), QStringLiteral("2")));
        QCOMPARE(program.folder.Read(QStringLiteral("db/last.tpc")),
                 QByteArray(ToCp1251(QStringLiteral("Борис")).c_str()) + "\r\n");
        namespace fs = std::filesystem;
        // An equality check, so a single extra bit for the group or others fails it, as does a
        // missing owner bit.
        QCOMPARE(fs::status(program.folder.File(QStringLiteral("db/last.tpc")).toStdString())
                     .permissions(),
                 fs::perms::owner_read | fs::perms::owner_write);
        QCOMPARE(chosenAtStart(), QStringLiteral("Борис"));

        program.folder.Write(QStringLiteral("db/last.tpc"), "Nobody\r\n");
        QCOMPARE(chosenAtStart(), QString());
    }

    void clearTextPasswordBecomesVerifierAtNextSave() {
        ProgramFixture program;
        const std::string password = ToCp1251(QStringLiteral("секрет"));
        WriteDatabase(program, QStringLiteral("Вера"), TemplateWithLine62(program, password));
        program.folder.Write(QStringLiteral("db/list.tpc"), Cp1251Lines({"Вера"}));
        const QByteArray before = program.folder.Read(QStringLiteral("db/Вера.tdb"));

        QVERIFY(program.LogIn(QStringLiteral("Вера"), QStringLiteral("секрет")));
        QVERIFY(program.services.messages.Boxes().empty());
        // Logging in writes nothing; the verifier reaches the file with the next save.
        QCOMPARE(program.folder.Read(QStringLiteral("db/Вера.tdb")), before);
        // The edit changes nothing and reports success; it is there only to bring about a save.
        QVERIFY(program.Main().ChangeDatabase([](DatabaseText&) -> Result<void> { return {}; }));

        const Lines saved = DecodedLines(program.folder.Read(QStringLiteral("db/Вера.tdb")));
        QVERIFY(saved.size() > 62);
        QVERIFY(saved[62].starts_with(kVerifierPrefix));
        // The prefix alone would not show that the verifier was made from the right password, so
        // the old clear text is matched against it.
        QVERIFY(PasswordMatches(password, saved[62]));
        QVERIFY(!QFile::exists(program.folder.File(QStringLiteral("db/temp.tmp"))));
    }

    void loginWindowHasNoTitleButtonsAndStaysUp() {
        ProgramFixture program;
        StartProgram(program);
        TForm22& login = program.Windows().Login();
        const Qt::WindowFlags flags = login.windowFlags();
        QVERIFY(flags & Qt::CustomizeWindowHint);
        QVERIFY(flags & Qt::WindowTitleHint);
        QVERIFY(flags & Qt::WindowStaysOnTopHint);
        QVERIFY(!(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                           Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint)));
        // Equal minimum and maximum sizes mean that the window cannot be resized.
        QCOMPARE(login.minimumSize(), login.maximumSize());

        // Neither Escape nor a window manager's minimize button takes it away.
        QTest::keyClick(&login, Qt::Key_Escape);
        QVERIFY(login.isVisible());
        login.setWindowState(Qt::WindowMinimized);
        // The window's return from the minimized state may need a turn of the event loop, so it is
        // polled for up to a second.
        QTRY_VERIFY_WITH_TIMEOUT(!login.isMinimized(), 1000);
        QVERIFY(login.isVisible());
    }

    void returnInThePasswordLogsInOnce() {
        ProgramFixture program;
        QVERIFY(program.CreateUser(QStringLiteral("Анна"), QStringLiteral("пароль")));
        StartProgram(program);
        TForm22& login = program.Windows().Login();
        login.activateWindow();
        // Focus and the keys sent below depend on the window being active, so the test waits for
        // that first.
        QVERIFY(QTest::qWaitForWindowActive(&login));
        QVERIFY(Control<QPushButton>(login, QStringLiteral("EnterButton")).isDefault());
        auto* users = &Control<QComboBox>(login, QStringLiteral("users"));
        auto* pass = &Control<QLineEdit>(login, QStringLiteral("pass"));
        users->setFocus();
        // Nothing is chosen at first, so one press of Down moves from -1 to the first and only
        // user.
        QTest::keyClick(users, Qt::Key_Down);
        QCOMPARE(users->currentText(), QStringLiteral("Анна"));
        QTest::keyClick(users, Qt::Key_Tab);
        QVERIFY(pass->hasFocus());
        // A wrong password makes attempts countable: Return could reach both the field and the
        // default button, and a second login would add another signal and another box.
        QTest::keyClicks(pass, QStringLiteral("wrong"));
        QCOMPARE(pass->displayText(), QStringLiteral("*****"));
        QSignalSpy ended(&program.Main(), &TForm1::ProgramEnded);

        QTest::keyClick(pass, Qt::Key_Return);

        QCOMPARE(ended.count(), 1);
        QCOMPARE(program.services.messages.Texts(),
                 QStringList({"Неправильный пароль! Программа будет закрыта!"}));
    }

    void exitButtonEndsProgram() {
        ProgramFixture program;
        StartProgram(program);
        QSignalSpy ended(&program.Main(), &TForm1::ProgramEnded);
        Control<QPushButton>(program.Windows().Login(), QStringLiteral("ExitButton")).click();
        QCOMPARE(ended.count(), 1);
    }
};

// Q_OBJECT stands in a source file here, so the moc output has to be included below the class;
// without it the class's meta-object code would be missing at link time.
PLENDRA_TEST_MAIN(LoginTest)
#include "login_test.moc"
