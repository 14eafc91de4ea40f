// A command whose save fails changes nothing: not the text, not the file, not the lists, and an
// editor stays open with what was typed. The saves fail through a replaced writer (tests run as
// root, who writes into read-only folders).

#include "app/main_form.h"
#include "records/newnote.h"
#include "records/notes_page.h"
#include "records/tasks_page.h"
#include "storage/database_file.h"
#include "storage/line_file.h"
#include "storage/password.h"
#include "storage/user_database.h"
#include "support/program_fixture.h"
#include "support/test_environment.h"
#include "widgets/cp1251.h"
#include "widgets/report_view.h"

#include <QAction>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QtTest>

using namespace plendra;
using namespace plendra::test;

// The first suite gives a logged-in main window a writer that refuses, runs one editor or list
// command, and then compares the lines in memory, the visible rows and the messages with a
// snapshot taken before. The second suite builds its own program in each test, stores a damaged
// database for one user and logs in, so that the reading side is tested with real bytes. Both
// suites share one application object, created in main. In the first suite records and snapshots
// come before FailSaves, so that the single counted attempt belongs to the command under test.
class FailedSavesTest : public LoggedInTest {
    Q_OBJECT

    ReportView& Notes() { return Main().NotesPage().ViewWithRows(); }
    ReportView& Tasks() { return Main().TasksPage().ViewWithRows(); }
    // Raw bytes, neither decoded nor split into lines, so a comparison notices a rewrite of the
    // file in any place.
    QByteArray StoredFile() {
        return Program().folder.Read(QStringLiteral("db/%1.tdb").arg(User()));
    }

    // From now on every save fails as a full disk would make it fail; counts the attempts.
    void FailSaves() {
        // Qt Test runs all slots on one object, so the count left by an earlier test has to go.
        failedSaves_ = 0;
        // The writer ignores its four arguments, so nothing reaches the disk. Its refusal text is
        // the one the tests later look for in the message box.
        Main().SetDatabaseWriter([this](const DatabaseText&, std::string_view,
                                        const std::filesystem::path&, const DatabaseKey*) {
            ++failedSaves_;
            return Result<void>(Refusal("Ошибка!"));
        });
    }
    void RestoreSaves() {
        // Passes the arguments and the result straight through, so after this call a save writes
        // the file again and an error of its own would still be reported.
        Main().SetDatabaseWriter(
            [](const DatabaseText& text, std::string_view user, const std::filesystem::path& folder,
               const DatabaseKey* key) { return plendra::SaveDatabase(text, user, folder, key); });
    }

    // Shows the note editor for a new note with a title and a body.
    QWidget& TypeNewNote(const QString& title) {
        TForm4& editor = Program().Windows().NoteEditor();
        editor.OpenForNew();
        Control<QLineEdit>(editor, QStringLiteral("Caption")).setText(title);
        Control<QPlainTextEdit>(editor, QStringLiteral("Note")).setPlainText(QStringLiteral("x"));
        return editor;
    }

    // Writer calls since the last FailSaves. The tests expect exactly 1: 0 would mean the command
    // never tried to save, 2 that it tried again by itself.
    int failedSaves_ = 0;

  private slots:
    void aNewNoteThatCannotBeSavedStaysInItsEditor() {
        // A copy of its own, taken before the command, since the live lines are the very thing
        // that might change.
        const Lines before = Main().Database().Lines().Copy();
        const QByteArray file = StoredFile();
        FailSaves();
        QWidget& editor = TypeNewNote(QStringLiteral("Покупки"));
        EditorControls(editor).Save();

        QCOMPARE(failedSaves_, 1);
        QCOMPARE(Messages().Texts(), QStringList{"Ошибка!"});
        QVERIFY(editor.isVisible());
        // The main window stays locked while the editor is open, so no other command can start
        // behind the unsaved note.
        QVERIFY(!Main().isEnabled());
        QCOMPARE(Control<QLineEdit>(editor, QStringLiteral("Caption")).text(),
                 QStringLiteral("Покупки"));
        QCOMPARE(Main().Database().Lines(), before);
        QCOMPARE(Notes().RowCount(), 0);
        QCOMPARE(StoredFile(), file);

        // Once saves work again the same press saves the note; the number the failed try took
        // is not used again.
        RestoreSaves();
        // Without this the first try's error would still be listed, and the check for no boxes
        // could not speak for the second try.
        Messages().Clear();
        EditorControls(editor).Save();
        QVERIFY(Messages().Boxes().empty());
        QVERIFY(!editor.isVisible());
        QCOMPARE(Column(Notes(), 0), QStringList{"Покупки"});
        QCOMPARE(SavedDatabase(), Main().Database().Lines());
        // Index 1 is the second of the last six lines and holds the record's number. The failed
        // try used up 1, so the saved note carries 2.
        QCOMPARE(Program().LastLines(6).at(1), QStringLiteral("2"));
    }

    void anEditThatCannotBeSavedKeepsTheOldNote() {
        Program().AddRecord(RecordKind::Note, 7, {"1", "старая", "строка"});
        const Lines before = Main().Database().Lines().Copy();
        FailSaves();
        // The action works on the selected row, so the selection has to come before the trigger.
        Notes().SelectRow(0);
        Control<QAction>(Main(), QStringLiteral("ToolButton19")).trigger();
        QWidget& editor = Program().Windows().NoteEditor();
        QVERIFY(editor.isVisible());
        // Only the title changes, from "старая" to "новая", so the list's title column shows at
        // the end which version survived.
        Control<QLineEdit>(editor, QStringLiteral("Caption")).setText(QStringLiteral("новая"));
        EditorControls(editor).Save();

        QCOMPARE(failedSaves_, 1);
        QCOMPARE(Messages().Texts(), QStringList{"Ошибка!"});
        QVERIFY(editor.isVisible());
        QCOMPARE(EditorControls(editor).edit.text(), QStringLiteral("1"));
        QCOMPARE(Main().Database().Lines(), before);
        QCOMPARE(Column(Notes(), 0), QStringList{"старая"});
        EditorControls(editor).Cancel();
    }

    void aDeletionThatCannotBeSavedKeepsTheRecord() {
        Program().AddRecord(RecordKind::Note, 7, {"1", "останется", "x"});
        const Lines before = Main().Database().Lines().Copy();
        FailSaves();
        Notes().SelectRow(0);
        // The answer is set before the trigger because the question is asked and answered while
        // the trigger runs.
        Messages().AnswerNext(true);
        Control<QAction>(Main(), QStringLiteral("ToolButton20")).trigger();

        QCOMPARE(failedSaves_, 1);
        // The question comes first and the error second, so the save was tried only after the
        // "Yes". The outer parentheses keep the macro from splitting the list at its comma.
        QCOMPARE(Messages().Texts(),
                 (QStringList{"Вы уверены, что хотите удалить заметку?", "Ошибка!"}));
        QCOMPARE(Main().Database().Lines(), before);
        QCOMPARE(Column(Notes(), 0), QStringList{"останется"});
    }

    void aDoneSwitchThatCannotBeSavedKeepsTheFlag() {
        // The last field, "0", is the done flag; the list shows it as "Нет" in column 1. A switch
        // that went through would make it "1".
        Program().AddRecord(RecordKind::Task, 1, {"1.Высокий", "первое", "1", "1", "2030", "0"});
        const Lines before = Main().Database().Lines().Copy();
        FailSaves();
        Tasks().SelectRow(0);
        ListCommand(Tasks(), QStringLiteral("Поменять значение")).trigger();

        QCOMPARE(failedSaves_, 1);
        QCOMPARE(Messages().Texts(), QStringList{"Ошибка!"});
        QCOMPARE(Main().Database().Lines(), before);
        QCOMPARE(Column(Tasks(), 1), QStringList{"Нет"});
    }

    // The counter fails before anything is written: the same rule, without a save.
    void aCounterThatCannotBeWrittenStopsTheSave() {
        // A folder in the place of the counter file cannot be opened for writing, not even by
        // root. The file has to go first, since mkpath cannot make a folder where a file stands.
        QFile::remove(Program().folder.File(QStringLiteral("db/counter.tpc")));
        QDir(Program().folder.Path()).mkpath(QStringLiteral("db/counter.tpc"));
        const Lines before = Main().Database().Lines().Copy();
        QWidget& editor = TypeNewNote(QStringLiteral("t"));
        EditorControls(editor).Save();
        QCOMPARE(Messages().Boxes().size(), size_t(1));
        QCOMPARE(Messages().Boxes().front().kind, ScriptedMessages::Kind::Error);
        QVERIFY(editor.isVisible());
        QCOMPARE(Main().Database().Lines(), before);
        QCOMPARE(Notes().RowCount(), 0);
        EditorControls(editor).Cancel();
    }
};

// Logins that read a damaged file.
class DamagedFilesTest : public QObject {
    Q_OBJECT

    static QString User() { return QStringLiteral("Борис"); }
    static QString Password() { return QStringLiteral("секрет"); }

    // Starts from the fixture's complete default database, so a test damages just the one line or
    // byte it is about.
    static Lines Template(const ProgramFixture& program) {
        return SplitLines(program.folder.Read(QStringLiteral("db/default.tdb")).toStdString());
    }
    // Has to run before the login: it writes the user's file as given and enters the name, in
    // CP1251 with a CRLF, in the user list.
    static void Store(const ProgramFixture& program, const std::string& fileBytes) {
        program.folder.Write(QStringLiteral("db/%1.tdb").arg(User()),
                             QByteArray::fromStdString(fileBytes));
        program.folder.Write(QStringLiteral("db/list.tpc"),
                             QByteArray::fromStdString(ToCp1251(User()) + "\r\n"));
    }

  private slots:
    void aPartlyReadFileIsKeptAsideBeforeItsFirstSave() {
        ProgramFixture program;
        Lines text = Template(program);
        // Index 62, the 63rd line, holds the password verifier. It is made from the CP1251 bytes
        // of the password, not from UTF-8.
        text.at(62) =
            MakePasswordVerifier(ToCp1251(Password()), ProgramFixture::kTestVerifierIterations);
        // A character outside the alphabet inside the last group: what comes before it (the
        // whole template) is read, the filler line after it is lost.
        text.push_back(std::string(120, 'z'));
        std::string damaged = EncodeDatabaseFile(JoinLines(text));
        // Replaces one byte and adds none, so the length stays: with 1000 bytes it would be the
        // one at index 996.
        damaged[damaged.size() - 4] = '-';
        Store(program, damaged);
        QVERIFY(program.LogIn(User(), Password()));
        QCOMPARE(program.services.messages.Texts(), QStringList{"Ошибка!"});
        program.services.messages.Clear();

        // A change that alters nothing yet succeeds, so ChangeDatabase goes on to save and the
        // test sees the effect of the save alone.
        const auto noChange = [](DatabaseText&) -> Result<void> { return {}; };
        QVERIFY(program.Main().ChangeDatabase(noChange));
        const QString copy = program.folder.File(QStringLiteral("db/%1.tdb.damaged").arg(User()));
        QCOMPARE(program.services.messages.Texts(),
                 QStringList{QStringLiteral("Файл базы данных прочитан не полностью. Исходный "
                                            "файл сохранён как %1.")
                                 .arg(copy)});
        // The copy has to equal the stored bytes, bad character included; a copy encoded anew from
        // the lines that were read would differ.
        QCOMPARE(program.folder.Read(QStringLiteral("db/%1.tdb.damaged").arg(User())),
                 QByteArray::fromStdString(damaged));
        QCOMPARE(program.SavedDatabase(User(), Password()), program.Main().Database().Lines());

        // Told once: later saves replace the file as usual.
        program.services.messages.Clear();
        QVERIFY(program.Main().ChangeDatabase(noChange));
        QVERIFY(program.services.messages.Boxes().empty());
        // A second copy would carry this name, so its absence shows that the later save set
        // nothing aside.
        QVERIFY(
            !QFile::exists(program.folder.File(QStringLiteral("db/%1.tdb.damaged-2").arg(User()))));
    }

    void aVerifierOutOfBoundsIsADamagedFileAndAnsweredAtOnce_data() {
        QTest::addColumn<QString>("verifier");
        // 2147483647 is the largest signed 32-bit number, so this count parses and only a limit on
        // its size can turn it down. The other row has no number in that place at all.
        QTest::newRow("largest count") << "pbkdf2-sha256$2147483647$c2FsdHNhbHRzYWx0c2FsdA==$"
                                          "AAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAAA=";
        QTest::newRow("malformed") << "pbkdf2-sha256$abc";
    }
    void aVerifierOutOfBoundsIsADamagedFileAndAnsweredAtOnce() {
        QFETCH(QString, verifier);
        ProgramFixture program;
        Lines text = Template(program);
        text.at(62) = verifier.toStdString();
        Store(program, EncodeDatabaseFile(JoinLines(text)));
        const QByteArray before = program.folder.Read(QStringLiteral("db/%1.tdb").arg(User()));
        QElapsedTimer timer;
        // Started only after the file is prepared, so the limit covers the login alone. At a
        // million rounds a second the largest count would take about 36 minutes, far beyond 5
        // seconds.
        timer.start();
        QCOMPARE(program.Main().LoadDatabase(User(), Password()), TForm1::LoginResult::Unavailable);
        QVERIFY(timer.elapsed() < 5000);
        QCOMPARE(program.services.messages.Texts(),
                 QStringList{"Файл базы данных пользователя отсутствует или повреждён."});
        QCOMPARE(program.folder.Read(QStringLiteral("db/%1.tdb").arg(User())), before);
    }
};

int main(int argc, char** argv) {
    // Comes before the application object, because QApplication reads its environment while it is
    // constructed.
    PinTestEnvironment();
    QApplication application(argc, argv);
    FailedSavesTest failedSaves;
    DamagedFilesTest damagedFiles;
    // With | both suites run even if one fails, where || would skip the second after a failure.
    // The result is 0 only if both return 0; 1 and 2 give 3. C++ does not fix which suite runs
    // first.
    return QTest::qExec(&failedSaves, argc, argv) | QTest::qExec(&damagedFiles, argc, argv);
}
#include "failed_saves_test.moc"
