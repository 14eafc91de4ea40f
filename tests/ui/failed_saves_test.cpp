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

class FailedSavesTest : public LoggedInTest {
    Q_OBJECT

    ReportView& notes() { return main().notesPage().view(); }
    ReportView& tasks() { return main().tasksPage().view(); }
    QByteArray StoredFile() {
        return program().folder.read(QStringLiteral("db/%1.tdb").arg(user()));
    }

    // From now on every save fails as a full disk would make it fail; counts the attempts.
    void FailSaves() {
        failedSaves_ = 0;
        main().SetDatabaseWriter(
            [this](const DatabaseText&, std::string_view, const std::filesystem::path&) {
                ++failedSaves_;
                return Result<void>(Refusal("Ошибка!"));
            });
    }
    void RestoreSaves() {
        main().SetDatabaseWriter([](const DatabaseText& text, std::string_view user,
                                    const std::filesystem::path& folder) {
            return plendra::SaveDatabase(text, user, folder);
        });
    }

    // Shows the note editor for a new note with a title and a body.
    QWidget& TypeNewNote(const QString& title) {
        TForm4& editor = program().windows().noteEditor();
        editor.OpenForNew();
        Control<QLineEdit>(editor, QStringLiteral("Caption")).setText(title);
        Control<QPlainTextEdit>(editor, QStringLiteral("Note")).setPlainText(QStringLiteral("x"));
        return editor;
    }

    int failedSaves_ = 0;

  private slots:
    void aNewNoteThatCannotBeSavedStaysInItsEditor() {
        const Lines before = main().Database().Lines().Copy();
        const QByteArray file = StoredFile();
        FailSaves();
        QWidget& editor = TypeNewNote(QStringLiteral("Покупки"));
        EditorControls(editor).Save();

        QCOMPARE(failedSaves_, 1);
        QCOMPARE(messages().texts(), QStringList{"Ошибка!"});
        QVERIFY(editor.isVisible());
        QVERIFY(!main().isEnabled());
        QCOMPARE(Control<QLineEdit>(editor, QStringLiteral("Caption")).text(),
                 QStringLiteral("Покупки"));
        QCOMPARE(main().Database().Lines(), before);
        QCOMPARE(notes().RowCount(), 0);
        QCOMPARE(StoredFile(), file);

        // Once saves work again the same press saves the note; the number the failed try took
        // is not used again.
        RestoreSaves();
        messages().clear();
        EditorControls(editor).Save();
        QVERIFY(messages().boxes().empty());
        QVERIFY(!editor.isVisible());
        QCOMPARE(Column(notes(), 0), QStringList{"Покупки"});
        QCOMPARE(SavedDatabase(), main().Database().Lines());
        QCOMPARE(program().LastLines(6).at(1), QStringLiteral("2"));
    }

    void anEditThatCannotBeSavedKeepsTheOldNote() {
        program().AddRecord(RecordKind::Note, 7, {"1", "старая", "строка"});
        const Lines before = main().Database().Lines().Copy();
        FailSaves();
        notes().SelectRow(0);
        Control<QAction>(main(), QStringLiteral("ToolButton19")).trigger();
        QWidget& editor = program().windows().noteEditor();
        QVERIFY(editor.isVisible());
        Control<QLineEdit>(editor, QStringLiteral("Caption")).setText(QStringLiteral("новая"));
        EditorControls(editor).Save();

        QCOMPARE(failedSaves_, 1);
        QCOMPARE(messages().texts(), QStringList{"Ошибка!"});
        QVERIFY(editor.isVisible());
        QCOMPARE(EditorControls(editor).edit.text(), QStringLiteral("1"));
        QCOMPARE(main().Database().Lines(), before);
        QCOMPARE(Column(notes(), 0), QStringList{"старая"});
        EditorControls(editor).Cancel();
    }

    void aDeletionThatCannotBeSavedKeepsTheRecord() {
        program().AddRecord(RecordKind::Note, 7, {"1", "останется", "x"});
        const Lines before = main().Database().Lines().Copy();
        FailSaves();
        notes().SelectRow(0);
        messages().AnswerNext(true);
        Control<QAction>(main(), QStringLiteral("ToolButton20")).trigger();

        QCOMPARE(failedSaves_, 1);
        QCOMPARE(messages().texts(),
                 (QStringList{"Вы уверены, что хотите удалить заметку?", "Ошибка!"}));
        QCOMPARE(main().Database().Lines(), before);
        QCOMPARE(Column(notes(), 0), QStringList{"останется"});
    }

    void aDoneSwitchThatCannotBeSavedKeepsTheFlag() {
        program().AddRecord(RecordKind::Task, 1, {"1.Высокий", "первое", "1", "1", "2030", "0"});
        const Lines before = main().Database().Lines().Copy();
        FailSaves();
        tasks().SelectRow(0);
        ListCommand(tasks(), QStringLiteral("Поменять значение")).trigger();

        QCOMPARE(failedSaves_, 1);
        QCOMPARE(messages().texts(), QStringList{"Ошибка!"});
        QCOMPARE(main().Database().Lines(), before);
        QCOMPARE(Column(tasks(), 1), QStringList{"Нет"});
    }

    // The counter fails before anything is written: the same rule, without a save.
    void aCounterThatCannotBeWrittenStopsTheSave() {
        QFile::remove(program().folder.file(QStringLiteral("db/counter.tpc")));
        QDir(program().folder.path()).mkpath(QStringLiteral("db/counter.tpc"));
        const Lines before = main().Database().Lines().Copy();
        QWidget& editor = TypeNewNote(QStringLiteral("t"));
        EditorControls(editor).Save();
        QCOMPARE(messages().boxes().size(), size_t(1));
        QCOMPARE(messages().boxes().front().kind, ScriptedMessages::Kind::Error);
        QVERIFY(editor.isVisible());
        QCOMPARE(main().Database().Lines(), before);
        QCOMPARE(notes().RowCount(), 0);
        EditorControls(editor).Cancel();
    }
};

// Logins that read a damaged file.
class DamagedFilesTest : public QObject {
    Q_OBJECT

    static QString user() { return QStringLiteral("Борис"); }
    static QString password() { return QStringLiteral("секрет"); }

    static Lines Template(const ProgramFixture& program) {
        return SplitLines(program.folder.read(QStringLiteral("db/default.tdb")).toStdString());
    }
    static void Store(const ProgramFixture& program, const std::string& fileBytes) {
        program.folder.write(QStringLiteral("db/%1.tdb").arg(user()),
                             QByteArray::fromStdString(fileBytes));
        program.folder.write(QStringLiteral("db/list.tpc"),
                             QByteArray::fromStdString(ToCp1251(user()) + "\r\n"));
    }

  private slots:
    void aPartlyReadFileIsKeptAsideBeforeItsFirstSave() {
        ProgramFixture program;
        Lines text = Template(program);
        text.at(62) =
            MakePasswordVerifier(ToCp1251(password()), ProgramFixture::kTestVerifierIterations);
        // A character outside the alphabet inside the last group: what comes before it (the
        // whole template) is read, the filler line after it is lost.
        text.push_back(std::string(120, 'z'));
        std::string damaged = EncodeDatabaseFile(JoinLines(text));
        damaged[damaged.size() - 4] = '-';
        Store(program, damaged);
        QVERIFY(program.LogIn(user(), password()));
        QCOMPARE(program.services.messages.texts(), QStringList{"Ошибка!"});
        program.services.messages.clear();

        const auto noChange = [](DatabaseText&) -> Result<void> { return {}; };
        QVERIFY(program.main().ChangeDatabase(noChange));
        const QString copy = program.folder.file(QStringLiteral("db/%1.tdb.damaged").arg(user()));
        QCOMPARE(program.services.messages.texts(),
                 QStringList{QStringLiteral("Файл базы данных прочитан не полностью. Исходный "
                                            "файл сохранён как %1.")
                                 .arg(copy)});
        QCOMPARE(program.folder.read(QStringLiteral("db/%1.tdb.damaged").arg(user())),
                 QByteArray::fromStdString(damaged));
        QCOMPARE(program.SavedDatabase(user(), password()), program.main().Database().Lines());

        // Told once: later saves replace the file as usual.
        program.services.messages.clear();
        QVERIFY(program.main().ChangeDatabase(noChange));
        QVERIFY(program.services.messages.boxes().empty());
        QVERIFY(
            !QFile::exists(program.folder.file(QStringLiteral("db/%1.tdb.damaged-2").arg(user()))));
    }

    void aVerifierOutOfBoundsIsADamagedFileAndAnsweredAtOnce_data() {
        QTest::addColumn<QString>("verifier");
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
        const QByteArray before = program.folder.read(QStringLiteral("db/%1.tdb").arg(user()));
        QElapsedTimer timer;
        timer.start();
        QCOMPARE(program.main().LoadDatabase(user(), password()), TForm1::LoginResult::Unavailable);
        QVERIFY(timer.elapsed() < 5000);
        QCOMPARE(program.services.messages.texts(),
                 QStringList{"Файл базы данных пользователя отсутствует или повреждён."});
        QCOMPARE(program.folder.read(QStringLiteral("db/%1.tdb").arg(user())), before);
    }
};

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    FailedSavesTest failedSaves;
    DamagedFilesTest damagedFiles;
    return QTest::qExec(&failedSaves, argc, argv) | QTest::qExec(&damagedFiles, argc, argv);
}
#include "failed_saves_test.moc"
