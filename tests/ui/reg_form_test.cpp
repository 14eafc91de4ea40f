/*
 * Drives the new user window as a person would, through its fields, buttons and keys, and checks
 * what the screen shows against what lands on disk. Every test that opens the window builds its
 * own program fixture with its own folder, then opens the form from the login window. Successful
 * saves are checked through the login list and the files under db. Refusals are checked by
 * comparing a snapshot of the whole folder taken before the attempt with one taken after it. The
 * form must be created after the fixture, because it keeps references into the fixture's windows.
 */
#include "storage/reg_form.h"
#include "app/enter.h"
#include "storage/database_file.h"
#include "storage/line_file.h"
#include "storage/password.h"
#include "support/program_fixture.h"
#include "support/test_environment.h"
#include "widgets/cp1251.h"

#include <QComboBox>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QtTest>

#include <algorithm>
#include <optional>

using namespace plendra;
using namespace plendra::test;

namespace {

// Every file below the folder with its bytes, to show that nothing was written.
QMap<QString, QByteArray> FolderSnapshot(const TempProgramFolder& folder) {
    // Keyed by full path, so two snapshots compare equal whatever order the iterator visits the
    // files in. An added, removed or changed file makes them differ; a new empty folder does not,
    // since only files are listed.
    QMap<QString, QByteArray> files;
    // Hidden files are left out by default, so they are asked for explicitly; a stray hidden file
    // would otherwise go unnoticed.
    QDirIterator entries(folder.Path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        const QString file = entries.next();
        QFile in(file);
        in.open(QIODevice::ReadOnly);
        files.insert(file, in.readAll());
    }
    return files;
}

// The window reached through the login window's own button, with its three fields looked up once
// by object name. The pointers are not owned here and stay usable only while the fixture's window
// exists.
struct NewUserWindow {
    explicit NewUserWindow(ProgramFixture& program) : window(program.Windows().NewUser()) {
        TForm22& login = program.Windows().Login();
        login.show();
        Control<QPushButton>(login, QStringLiteral("NewButton")).click();
        name = &Control<QLineEdit>(window, QStringLiteral("name"));
        pass = &Control<QLineEdit>(window, QStringLiteral("pass"));
        pass2 = &Control<QLineEdit>(window, QStringLiteral("pass2"));
    }
    // The password typed twice, the second time as repeated.
    void Enter(const QString& userName, const QString& password,
               const std::optional<QString>& repeated = std::nullopt) {
        // setText replaces the whole content without key events or focus, so it works for Cyrillic
        // text and on a window that is not active. The keyboard path has its own test.
        name->setText(userName);
        pass->setText(password);
        // Only a missing third argument repeats the password; an empty string passed there would
        // be entered as it is.
        pass2->setText(repeated.value_or(password));
    }
    void Press(const char* button) {
        Control<QPushButton>(window, QString::fromLatin1(button)).click();
    }

    TRegForm& window;
    QLineEdit* name;
    QLineEdit* pass;
    QLineEdit* pass2;
};

}  // namespace

class RegFormTest : public QObject {
    Q_OBJECT

  private slots:
    void newUserIsListedAtOnceAndCanLogIn() {
        ProgramFixture program;
        // An earlier user makes the order visible: the login list must show Дмитрий before Яков,
        // while the list file keeps Дмитрий last because he was added second.
        QVERIFY(program.CreateUser(QStringLiteral("Яков"), QStringLiteral("1")));
        NewUserWindow form(program);
        QVERIFY(form.window.isVisible());
        QCOMPARE(form.window.windowTitle(), QStringLiteral("Новый пользователь"));
        form.Enter(QStringLiteral("Дмитрий"), QStringLiteral("пароль"));

        form.Press("SaveButton");

        QVERIFY(program.services.messages.Boxes().empty());
        QVERIFY(!form.window.isVisible());
        QCOMPARE(ListedUsers(program.Windows().Login()), QStringList({"Дмитрий", "Яков"}));
        const Lines list =
            SplitLines(program.folder.Read(QStringLiteral("db/list.tpc")).toStdString());
        // The file ends with a line break, checked next, so this also relies on SplitLines not
        // returning an empty line after it.
        QCOMPARE(FromCp1251(list.back()), QStringLiteral("Дмитрий"));
        QVERIFY(program.folder.Read(QStringLiteral("db/list.tpc")).endsWith("\r\n"));
        QVERIFY(!QFile::exists(program.folder.File(QStringLiteral("db/temp.tmp"))));

        // The new database is the template with a verifier of the typed password.
        const Lines saved = SplitLines(
            DecodeDatabaseFile(program.folder.Read(QStringLiteral("db/Дмитрий.tdb")).toStdString())
                .bytes);
        // The template is split as it stands on disk, whereas the saved database has to go through
        // DecodeDatabaseFile first.
        Lines templateText =
            SplitLines(program.folder.Read(QStringLiteral("db/default.tdb")).toStdString());
        QCOMPARE(saved.size(), templateText.size());
        // Index 62, the 63rd line, holds the password verifier. It is tested by matching the
        // password against it, not by comparing it with a fixed text.
        QVERIFY(PasswordMatches(ToCp1251(QStringLiteral("пароль")), saved.at(62)));
        // Copying the verified line into the template lets one comparison prove that every other
        // line was carried over unchanged.
        templateText.at(62) = saved.at(62);
        QVERIFY(saved == templateText);

        // Closing cleared the fields.
        form.window.show();
        QVERIFY(form.name->text().isEmpty());
        QVERIFY(form.pass->text().isEmpty());
    }

    void existingNameChangesNothing() {
        ProgramFixture program;
        QVERIFY(program.CreateUser(QStringLiteral("Анна"), QStringLiteral("пароль")));
        // Taken before the form opens, so opening the window must not write anything either. The
        // password typed below differs from the stored one, so an overwritten database would show
        // up.
        const auto before = FolderSnapshot(program.folder);
        NewUserWindow form(program);
        form.Enter(QStringLiteral("Анна"), QStringLiteral("другой"));

        form.Press("SaveButton");

        QCOMPARE(program.services.messages.Texts(),
                 QStringList({"Пользователь с таким именем уже существует!"}));
        QVERIFY(form.window.isVisible());
        // The window keeps what was typed, so the user can correct the name without starting
        // again.
        QCOMPARE(form.name->text(), QStringLiteral("Анна"));
        QCOMPARE(form.pass->text(), QStringLiteral("другой"));
        QVERIFY(FolderSnapshot(program.folder) == before);
    }

    void refusedInputWritesNothing_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("message");
        const QString unsafe = QStringLiteral("Недопустимое имя пользователя.");
        const QString empty = QStringLiteral("Не задано имя или пароль!");
        QTest::newRow("parent folder") << "../x"
                                       << "пароль" << unsafe;
        QTest::newRow("slash") << "a/b"
                               << "пароль" << unsafe;
        QTest::newRow("backslash") << "a\\b"
                                   << "пароль" << unsafe;
        QTest::newRow("dot dot") << ".."
                                 << "пароль" << unsafe;
        QTest::newRow("leading blank") << " Анна"
                                       << "пароль" << unsafe;
        QTest::newRow("empty name") << ""
                                    << "пароль" << empty;
        QTest::newRow("empty password") << "Ира"
                                        << "" << empty;
        // Л and и exist in Windows-1251 but 名 does not, and the message names just that character.
        // The password row below expects a message that does not reveal any of the password.
        QTest::newRow("name outside Windows-1251")
            << "Ли名"
            << "пароль"
            << "Текст содержит символы, которые нельзя сохранить: 名.";
        QTest::newRow("password outside Windows-1251")
            << "Ира"
            << "пароль名"
            << "Пароль содержит символы, которые нельзя сохранить.";
    }

    void refusedInputWritesNothing() {
        QFETCH(QString, name);
        QFETCH(QString, password);
        QFETCH(QString, message);
        ProgramFixture program;
        const auto before = FolderSnapshot(program.folder);
        NewUserWindow form(program);
        form.Enter(name, password);

        form.Press("SaveButton");

        QCOMPARE(program.services.messages.Texts(), QStringList({message}));
        QVERIFY(form.window.isVisible());
        QVERIFY(FolderSnapshot(program.folder) == before);
        // No user was created in this fixture, so the list must still be empty, not merely
        // unchanged.
        QVERIFY(ListedUsers(program.Windows().Login()).isEmpty());
    }

    void keyboardSavesOnceAndEscapeCancels() {
        ProgramFixture program;
        NewUserWindow form(program);
        QVERIFY(form.window.width() >= 320);
        QCOMPARE(form.window.minimumSize(), form.window.maximumSize());
        QVERIFY(Control<QPushButton>(form.window, QStringLiteral("SaveButton")).isDefault());
        form.window.activateWindow();
        // Focus is given only to widgets of the active window, so the key clicks have to wait for
        // activation, and then for the name field to receive focus.
        QVERIFY(QTest::qWaitForWindowActive(&form.window));
        QTRY_VERIFY(form.name->hasFocus());
        QTest::keyClicks(form.name, QStringLiteral("Oleg"));
        QTest::keyClick(form.name, Qt::Key_Tab);
        QTest::keyClicks(form.pass, QStringLiteral("secret"));
        // Six typed letters show as six mask characters; displayText is what the user sees, while
        // text would return the password itself.
        QCOMPARE(form.pass->displayText(), QStringLiteral("******"));
        QTest::keyClick(form.pass, Qt::Key_Tab);
        QTest::keyClicks(form.pass2, QStringLiteral("secret"));
        QCOMPARE(form.pass2->displayText(), QStringLiteral("******"));

        QTest::keyClick(form.pass2, Qt::Key_Return);

        // A second save would have complained about the emptied fields.
        QVERIFY(program.services.messages.Boxes().empty());
        QVERIFY(!form.window.isVisible());
        QCOMPARE(ListedUsers(program.Windows().Login()), QStringList({"Oleg"}));

        // The same window object is shown again, so this part also covers reuse after a save.
        form.window.show();
        QVERIFY(QTest::qWaitForWindowActive(&form.window));
        form.Enter(QStringLiteral("Vera"), QStringLiteral("secret"));
        QTest::keyClick(form.pass, Qt::Key_Escape);
        QVERIFY(!form.window.isVisible());
        QVERIFY(form.name->text().isEmpty());
        QVERIFY(!QFile::exists(program.folder.File(QStringLiteral("db/Vera.tdb"))));
    }

    // A mistyped password could never be recovered: the second must match the first, and
    // nothing is written until it does.
    void aPasswordTypedDifferentlyTheSecondTimeIsRefused() {
        ProgramFixture program;
        NewUserWindow form(program);
        // The second field is below the first, named by its label.
        const QList<QLabel*> labels = form.window.findChildren<QLabel*>();
        // Found by its visible text, so the label's wording is part of what is tested; the buddy
        // check then ties it to the second password field.
        const auto repeat = std::find_if(labels.begin(), labels.end(), [](const QLabel* label) {
            return label->text() == QStringLiteral("Повторите пароль:");
        });
        QVERIFY(repeat != labels.end());
        QCOMPARE((*repeat)->buddy(), form.pass2);
        QVERIFY(form.pass2->y() > form.pass->y());
        const QMap<QString, QByteArray> before = FolderSnapshot(program.folder);
        // The two differ in one letter, the second: а against о.
        form.Enter(QStringLiteral("Олег"), QStringLiteral("пароль"), QStringLiteral("пороль"));
        form.Press("SaveButton");
        QCOMPARE(program.services.messages.Texts(), QStringList{"Пароли не совпадают!"});
        QVERIFY(form.window.isVisible());
        QCOMPARE(FolderSnapshot(program.folder), before);

        // Only the repeated password is corrected. The save can succeed only if the refusal left
        // the name and the first password in place.
        form.pass2->setText(QStringLiteral("пароль"));
        form.Press("SaveButton");
        QVERIFY(!form.window.isVisible());
        QCOMPARE(ListedUsers(program.Windows().Login()), QStringList({"Олег"}));
    }

    void cancelClosesAndClearsFields() {
        ProgramFixture program;
        NewUserWindow form(program);
        form.Enter(QStringLiteral("Олег"), QStringLiteral("пароль"));

        form.Press("CancelButton");

        QVERIFY(!form.window.isVisible());
        // Fields are read after showing the window again, which is when a leftover name or
        // password would be seen by the next person.
        form.window.show();
        QVERIFY(form.name->text().isEmpty());
        QVERIFY(form.pass->text().isEmpty());
        QVERIFY(!QFile::exists(program.folder.File(QStringLiteral("db/Олег.tdb"))));
    }
};

// The test class is declared in a .cpp file, so the moc output has to be included after it, at the
// end.
PLENDRA_TEST_MAIN(RegFormTest)
#include "reg_form_test.moc"
