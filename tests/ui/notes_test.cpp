/*
 * Drives the note editor and the notes list through their controls and checks what comes out: the
 * database lines, the counter file, the list's columns, the message boxes and the exported files.
 * A test usually seeds records, opens the editor from an action or its form, fills the fields,
 * then saves or cancels. Saving takes the number after the one in db/counter.tpc and puts the
 * record at the end of the database. While an editor is open the main window is disabled, so tests
 * that leave one open check that or cancel it before they end.
 */
#include "app/main_form.h"
#include "records/newlink.h"
#include "records/newnote.h"
#include "records/notes_page.h"
#include "support/program_fixture.h"
#include "support/test_environment.h"
#include "widgets/report_view.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QtTest>

#include <functional>

using namespace plendra;
using namespace plendra::test;

namespace {

struct NoteEditor : EditorControls {
    // The base is built first, so its window can be used to look up the fields here. The members
    // refer to the program's existing editor window: building this object opens nothing, and it
    // can be made before or after the window is opened and kept across several openings.
    explicit NoteEditor(ProgramFixture& program)
        : EditorControls(program.Windows().NoteEditor()),
          form(program.Windows().NoteEditor()),
          caption(Control<QLineEdit>(window, QStringLiteral("Caption"))),
          note(Control<QPlainTextEdit>(window, QStringLiteral("Note"))),
          nomer(Control<QLineEdit>(window, QStringLiteral("nomer"))) {}

    TForm4& form;
    QLineEdit& caption;
    QPlainTextEdit& note;
    // Shows the number of the note being edited, and is empty again once the editor has closed.
    QLineEdit& nomer;
};

}  // namespace

// A stored note is an opening tag, its number, the count of body lines, the title, the body lines
// and a closing tag, one item per line. A one-line body therefore makes a block of 6 lines. The
// lists given to AddRecord start at the count.
class NotesTest : public LoggedInTest {
    Q_OBJECT

    ReportView& List() { return Main().NotesPage().ViewWithRows(); }

  private slots:

    // The body "хлеб\n\nмолоко\n" counts as 3 lines: the empty one in the middle is kept, while
    // the last line break only ends "молоко". With the tags, number, count and title that makes 8
    // lines. The counter goes from 0 to 1, which is the note's number.
    void newNoteIsSavedListedAndWritten() {
        NoteEditor editor(Program());
        Control<QAction>(Main(), QStringLiteral("ToolButton18")).trigger();
        QVERIFY(editor.window.isVisible());
        QVERIFY(!Main().isEnabled());
        QCOMPARE(editor.window.windowTitle(),
                 QStringLiteral("Новая заметка/редактировать заметку"));

        editor.caption.setText(QStringLiteral("Покупки"));
        editor.note.setPlainText(QStringLiteral("хлеб\n\nмолоко\n"));
        editor.Save();

        QVERIFY(Messages().Boxes().empty());
        QVERIFY(!editor.window.isVisible());
        QVERIFY(Main().isEnabled());
        QCOMPARE(Program().LastLines(8),
                 (QStringList{"<note>", "1", "3", "Покупки", "хлеб", "", "молоко", "</note>"}));
        // The saved copy must match the lines in memory, so the save has to reach the disk as
        // well.
        QCOMPARE(SavedDatabase(), Main().Database().Lines());
        QCOMPARE(Column(List(), 0), QStringList{"Покупки"});
        QCOMPARE(Program().folder.Read("db/counter.tpc"), QByteArray("1\r\n"));
    }

    void theMainWindowWaitsForTheLastOpenEditor() {
        // A new contact's offers can open the link editor beside another editor.
        NoteEditor editor(Program());
        editor.form.OpenForNew();
        TForm8& links = Program().Windows().LinkEditor();
        links.OpenForNew();
        QVERIFY(!Main().isEnabled());
        links.close();
        // Closing one editor must not enable the main window while the note editor is still open;
        // only the last one to close does.
        QVERIFY(!Main().isEnabled());
        editor.Cancel();
        QVERIFY(Main().isEnabled());
    }

    // A lone line break is a body with one empty line, so it is accepted and stored with a count
    // of 1. A body with no characters at all is refused, as the "no body" row below shows.
    void bodyOfOneLineBreakIsOneEmptyLine() {
        NoteEditor editor(Program());
        editor.form.OpenForNew();
        editor.caption.setText(QStringLiteral("пусто"));
        editor.note.setPlainText(QStringLiteral("\n"));
        editor.Save();
        QCOMPARE(Program().LastLines(6), (QStringList{"<note>", "1", "1", "пусто", "", "</note>"}));
    }

    // Each row gives a title, a body and the single message expected. When both fields are empty
    // only the title is reported.
    void refusalsKeepTheEditorOpenAndWriteNothing_data() {
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("message");
        QTest::newRow("no title") << ""
                                  << ""
                                  << "Отсутствует заголовок";
        QTest::newRow("no title, body") << ""
                                        << "текст"
                                        << "Отсутствует заголовок";
        QTest::newRow("no body") << "заголовок"
                                 << ""
                                 << "Отсутствует текст";
        QTest::newRow("title is a tag") << "<note>"
                                        << "текст"
                                        << "Поле не может совпадать со служебной строкой <note>.";
        // Body lines are checked one by one, and the tag of another kind of record is refused too:
        // tags stand on lines of their own in the database, so such a line could be taken for the
        // start of a record.
        QTest::newRow("body line is a tag")
            << "заголовок"
            << "a\n<todo>\nb"
            << "Поле не может совпадать со служебной строкой <todo>.";
        // The title takes exactly one line of the record, so a break inside it would shift the
        // lines that follow.
        QTest::newRow("line break pasted into the title")
            << "две\nстроки"
            << "текст"
            << "Поле не может содержать перевод строки.";
        // The message names each character that cannot be stored once, in order of appearance with
        // the title first: "✓" from the title, then "中文" from the body, whose own "✓" is not
        // repeated. The Cyrillic letters are not reported.
        QTest::newRow("not in the code page")
            << "заголовок ✓"
            << "中文 и ✓"
            << "Текст содержит символы, которые нельзя сохранить: ✓中文.";
    }
    void refusalsKeepTheEditorOpenAndWriteNothing() {
        QFETCH(QString, caption);
        QFETCH(QString, body);
        QFETCH(QString, message);
        // A copy is taken because the live lines are what the test compares with it after the
        // refused save.
        const Lines before = Main().Database().Lines().Copy();
        NoteEditor editor(Program());
        editor.form.OpenForNew();
        editor.caption.setText(caption);
        editor.note.setPlainText(body);
        editor.Save();

        QCOMPARE(Messages().Texts(), QStringList{message});
        QVERIFY(editor.window.isVisible());
        QVERIFY(!Main().isEnabled());
        QCOMPARE(editor.caption.text(), caption);
        QCOMPARE(Main().Database().Lines(), before);
        QCOMPARE(Program().folder.Read("db/counter.tpc"), QByteArray("0\r\n"));
        editor.Cancel();
    }

    // A save needs the counter to number the note. When it cannot be read, one error box appears
    // and no part of the note may remain in the database.
    void aMissingCounterIsAnErrorAndKeepsTheEditorOpen() {
        QFile::remove(Program().folder.File("db/counter.tpc"));
        const Lines before = Main().Database().Lines().Copy();
        NoteEditor editor(Program());
        editor.form.OpenForNew();
        editor.caption.setText(QStringLiteral("t"));
        editor.note.setPlainText(QStringLiteral("x"));
        editor.Save();
        QCOMPARE(Messages().Boxes().size(), size_t(1));
        QCOMPARE(Messages().Boxes().front().kind, ScriptedMessages::Kind::Error);
        QVERIFY(editor.window.isVisible());
        QCOMPARE(Main().Database().Lines(), before);
        editor.Cancel();
    }

    // Cancel, closing the window and Escape must all leave the same state: the mode field back
    // from "1" (editing) to "0" (new note) and the other fields empty. Otherwise the next opening
    // would start with data of note 7.
    void everyWayOfClosingClearsTheEditor() {
        Program().AddRecord(RecordKind::Note, 7, {"1", "старая", "строка"});
        NoteEditor editor(Program());
        const std::function<void()> closings[] = {
            [&editor] { editor.Cancel(); },
            [&editor] { editor.window.close(); },
            [&editor] {
                // The shortcut answers in the active window only.
                QVERIFY(QTest::qWaitForWindowActive(&editor.window));
                QTest::keyClick(&editor.caption, Qt::Key_Escape);
            },
        };
        for (const auto& close : closings) {
            editor.form.OpenNoteEditor(7);
            QCOMPARE(editor.edit.text(), QStringLiteral("1"));
            QCOMPARE(editor.nomer.text(), QStringLiteral("7"));
            QCOMPARE(editor.caption.text(), QStringLiteral("старая"));
            close();
            QVERIFY(!editor.window.isVisible());
            QVERIFY(Main().isEnabled());
            QCOMPARE(editor.edit.text(), QStringLiteral("0"));
            QVERIFY(editor.nomer.text().isEmpty());
            QVERIFY(editor.caption.text().isEmpty());
            QVERIFY(editor.note.toPlainText().isEmpty());
        }
        // None of the three closings may have touched the stored note, which still has its 6
        // lines.
        QCOMPARE(Program().RecordBlock(RecordKind::Note, 7).size(), 6);

        // A number without a note still opens the editor, empty and in edit mode.
        editor.form.OpenNoteEditor(99);
        QVERIFY(editor.window.isVisible());
        QCOMPARE(editor.edit.text(), QStringLiteral("1"));
        QVERIFY(editor.caption.text().isEmpty() && editor.note.toPlainText().isEmpty());
        // Each opening starts at the title, wherever the focus was left.
        editor.note.setFocus();
        editor.Cancel();
        editor.form.OpenForNew();
        QCOMPARE(editor.window.focusWidget(), &editor.caption);
        editor.Cancel();
    }

    void editingReplacesTheNoteWithANewNumberAtTheEnd() {
        Program().AddRecord(RecordKind::Note, 7, {"2", "Б-заметка", "раз", "два"});
        Program().AddRecord(RecordKind::Note, 8, {"1", "А-заметка", "другая"});
        // A counter far above the seeded numbers shows where the new number comes from: it is 41 +
        // 1 = 42, not one more than the highest note.
        Program().folder.Write("db/counter.tpc", "41\r\n");
        QCOMPARE(Column(List(), 0), (QStringList{"А-заметка", "Б-заметка"}));

        // The rows are sorted by title, so row 1 is "Б-заметка", note 7, although it was added
        // first.
        List().SelectRow(1);
        Control<QAction>(Main(), QStringLiteral("ToolButton19")).trigger();
        NoteEditor editor(Program());
        QVERIFY(editor.window.isVisible());
        QCOMPARE(editor.caption.text(), QStringLiteral("Б-заметка"));
        QCOMPARE(editor.note.toPlainText(), QStringLiteral("раз\nдва"));
        editor.note.setPlainText(QStringLiteral("раз"));
        // The hidden number only shows which note is edited: changed, it changes nothing.
        QCOMPARE(editor.nomer.text(), QStringLiteral("7"));
        // If the save took its target from this field, note 8 would be replaced instead of 7. The
        // checks below expect 7 gone and 8 whole.
        editor.nomer.setText(QStringLiteral("8"));
        editor.Save();

        QVERIFY(Program().RecordBlock(RecordKind::Note, 7).isEmpty());
        // The count is worked out again from the edited body: it was 2 and is now 1.
        QCOMPARE(Program().LastLines(6),
                 (QStringList{"<note>", "42", "1", "Б-заметка", "раз", "</note>"}));
        QCOMPARE(Program().RecordBlock(RecordKind::Note, 8).size(), 6);
        // Column 1 holds the numbers. The order still follows the titles, so 8 comes before 42.
        QCOMPARE(Column(List(), 1), (QStringList{"8", "42"}));
        QCOMPARE(editor.edit.text(), QStringLiteral("0"));
    }

    void listFollowsTheSortSetting() {
        Program().AddRecord(RecordKind::Note, 1, {"1", "яблоко", "x"});
        Program().AddRecord(RecordKind::Note, 2, {"1", "Банан", "x"});
        Program().AddRecord(RecordKind::Note, 3, {"1", "арбуз", "x"});
        Program().AddRecord(RecordKind::Note, 4, {"1", "ёж", "x"});
        // Locale order, not code order (which puts capitals and "ё" elsewhere).
        QCOMPARE(Column(List(), 0), (QStringList{"арбуз", "Банан", "ёж", "яблоко"}));
        QCOMPARE(List().columnWidth(0), 784);
        // The number column stays in the list with no width: it can be read here but is not seen.
        QCOMPARE(List().columnWidth(1), 0);

        // This line of the database is the sort setting. With "0" the refilled list keeps the
        // order in which the records were added.
        Program().EditDatabase([](DatabaseText& text) { text.SetLine(14, "0"); });
        Main().NotesPage().Fill();
        QCOMPARE(Column(List(), 0), (QStringList{"яблоко", "Банан", "арбуз", "ёж"}));
    }

    void doubleClickEditsTheNote() {
        Program().AddRecord(RecordKind::Note, 5, {"1", "двойной", "щелчок"});
        Main().show();
        Main().ShowPage(TForm1::kNotesPage);
        DoubleClickRow(List(), 0);
        NoteEditor editor(Program());
        QVERIFY(editor.window.isVisible());
        QCOMPARE(editor.caption.text(), QStringLiteral("двойной"));
        editor.Cancel();
    }

    void exportWritesOneFilePerNoteInTheProgramFolder() {
        Program().AddRecord(RecordKind::Note, 1, {"1", "../вне", "тело"});
        Program().AddRecord(RecordKind::Note, 2, {"2", "Дом", "a", "b"});
        // With the folder gone, the export has to create it before it can write.
        QDir(Program().folder.File("export/notes")).removeRecursively();
        // The notes go below the program folder, whatever the current directory is.
        QVERIFY(QDir(Program().folder.Path()).mkdir(QStringLiteral("elsewhere")));
        Program().services.paths.SetCurrentDirectory(Program().folder.File("elsewhere"));

        Control<QAction>(Main(), QStringLiteral("ToolButton40")).trigger();

        QCOMPARE(Messages().Texts(),
                 QStringList{"Успешно экспортировано 2 заметок в \"export/notes\"."});
        // A file takes its name from the title and holds just the body, each line ended by CR LF.
        QCOMPARE(Program().folder.Read("export/notes/Дом.txt"), QByteArray("a\r\nb\r\n"));
        // The two dots and the slash of "../вне" each become an underscore, which gives "___вне".
        // The letters of "тело" are written as one byte each.
        QCOMPARE(Program().folder.Read("export/notes/___вне.txt"),
                 QByteArray("\xF2\xE5\xEB\xEE\r\n"));
        // This is where "export/notes/../вне.txt" would have led if the title had been used as a
        // path.
        QVERIFY(!QFile::exists(Program().folder.File("export/вне.txt")));
        QVERIFY(!QFile::exists(Program().folder.File("elsewhere/export")));
    }

    // A file that cannot be written leaves the others written, and the error box says which.
    void anExportWithAFileThatCannotBeWrittenSaysWhichAndHowMany() {
        Program().AddRecord(RecordKind::Note, 1, {"1", "Дом", "a"});
        Program().AddRecord(RecordKind::Note, 2, {"1", "Дача", "b"});
        const QString blocked = Program().folder.File("export/notes/Дом.txt");
        // A folder under the note's file name makes the write fail. The folder inside it keeps it
        // from being empty, so a plain removal of an empty folder would not clear the way.
        QVERIFY(QDir().mkpath(blocked + "/inside"));

        Control<QAction>(Main(), QStringLiteral("ToolButton40")).trigger();

        // Both outcomes go into a single box, counted separately: 1 written, 1 not. One failure is
        // enough to make it an error box.
        QCOMPARE(Messages().Boxes().size(), std::size_t(1));
        QCOMPARE(Messages().Boxes().front().kind, ScriptedMessages::Kind::Error);
        QCOMPARE(Messages().Texts(),
                 QStringList{QStringLiteral("Экспортировано 1 заметок в \"export/notes\". Файлов "
                                            "не записано: 1.\nНе удалось записать файл %1. На "
                                            "месте файла находится папка.")
                                 .arg(blocked)});
        QCOMPARE(Program().folder.Read("export/notes/Дача.txt"), QByteArray("b\r\n"));
    }
};

PLENDRA_TEST_MAIN(NotesTest)
#include "notes_test.moc"
