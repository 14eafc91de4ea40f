#include "app/main_form.h"
#include "records/newlink.h"
#include "records/newnote.h"
#include "records/notes_page.h"
#include "support/program_fixture.h"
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
    explicit NoteEditor(ProgramFixture& program)
        : EditorControls(program.windows().noteEditor()),
          form(program.windows().noteEditor()),
          caption(Control<QLineEdit>(window, QStringLiteral("Caption"))),
          note(Control<QPlainTextEdit>(window, QStringLiteral("Note"))),
          nomer(Control<QLineEdit>(window, QStringLiteral("nomer"))) {}

    TForm4& form;
    QLineEdit& caption;
    QPlainTextEdit& note;
    QLineEdit& nomer;
};

}  // namespace

class NotesTest : public LoggedInTest {
    Q_OBJECT

    ReportView& list() { return main().notesPage().view(); }

  private slots:

    void newNoteIsSavedListedAndWritten() {
        NoteEditor editor(program());
        Control<QAction>(main(), QStringLiteral("ToolButton18")).trigger();
        QVERIFY(editor.window.isVisible());
        QVERIFY(!main().isEnabled());
        QCOMPARE(editor.window.windowTitle(),
                 QStringLiteral("Новая заметка/редактировать заметку"));

        editor.caption.setText(QStringLiteral("Покупки"));
        editor.note.setPlainText(QStringLiteral("хлеб\n\nмолоко\n"));
        editor.Save();

        QVERIFY(messages().boxes().empty());
        QVERIFY(!editor.window.isVisible());
        QVERIFY(main().isEnabled());
        QCOMPARE(program().LastLines(8),
                 (QStringList{"<note>", "1", "3", "Покупки", "хлеб", "", "молоко", "</note>"}));
        QCOMPARE(SavedDatabase(), main().Database().Lines());
        QCOMPARE(Column(list(), 0), QStringList{"Покупки"});
        QCOMPARE(program().folder.read("db/counter.tpc"), QByteArray("1\r\n"));
    }

    void theMainWindowWaitsForTheLastOpenEditor() {
        // A new contact's offers can open the link editor beside another editor.
        NoteEditor editor(program());
        editor.form.OpenForNew();
        TForm8& links = program().windows().linkEditor();
        links.OpenForNew();
        QVERIFY(!main().isEnabled());
        links.close();
        QVERIFY(!main().isEnabled());
        editor.Cancel();
        QVERIFY(main().isEnabled());
    }

    void bodyOfOneLineBreakIsOneEmptyLine() {
        NoteEditor editor(program());
        editor.form.OpenForNew();
        editor.caption.setText(QStringLiteral("пусто"));
        editor.note.setPlainText(QStringLiteral("\n"));
        editor.Save();
        QCOMPARE(program().LastLines(6), (QStringList{"<note>", "1", "1", "пусто", "", "</note>"}));
    }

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
        QTest::newRow("body line is a tag")
            << "заголовок"
            << "a\n<todo>\nb"
            << "Поле не может совпадать со служебной строкой <todo>.";
        QTest::newRow("line break pasted into the title")
            << "две\nстроки"
            << "текст"
            << "Поле не может содержать перевод строки.";
        QTest::newRow("not in the code page")
            << "заголовок ✓"
            << "中文 и ✓"
            << "Текст содержит символы, которые нельзя сохранить: ✓中文.";
    }
    void refusalsKeepTheEditorOpenAndWriteNothing() {
        QFETCH(QString, caption);
        QFETCH(QString, body);
        QFETCH(QString, message);
        const Lines before = main().Database().Lines().Copy();
        NoteEditor editor(program());
        editor.form.OpenForNew();
        editor.caption.setText(caption);
        editor.note.setPlainText(body);
        editor.Save();

        QCOMPARE(messages().texts(), QStringList{message});
        QVERIFY(editor.window.isVisible());
        QVERIFY(!main().isEnabled());
        QCOMPARE(editor.caption.text(), caption);
        QCOMPARE(main().Database().Lines(), before);
        QCOMPARE(program().folder.read("db/counter.tpc"), QByteArray("0\r\n"));
        editor.Cancel();
    }

    void aMissingCounterIsAnErrorAndKeepsTheEditorOpen() {
        QFile::remove(program().folder.file("db/counter.tpc"));
        const Lines before = main().Database().Lines().Copy();
        NoteEditor editor(program());
        editor.form.OpenForNew();
        editor.caption.setText(QStringLiteral("t"));
        editor.note.setPlainText(QStringLiteral("x"));
        editor.Save();
        QCOMPARE(messages().boxes().size(), size_t(1));
        QCOMPARE(messages().boxes().front().kind, ScriptedMessages::Kind::Error);
        QVERIFY(editor.window.isVisible());
        QCOMPARE(main().Database().Lines(), before);
        editor.Cancel();
    }

    void everyWayOfClosingClearsTheEditor() {
        program().AddRecord(RecordKind::Note, 7, {"1", "старая", "строка"});
        NoteEditor editor(program());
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
            QVERIFY(main().isEnabled());
            QCOMPARE(editor.edit.text(), QStringLiteral("0"));
            QVERIFY(editor.caption.text().isEmpty());
            QVERIFY(editor.note.toPlainText().isEmpty());
        }
        QCOMPARE(program().RecordBlock(RecordKind::Note, 7).size(), 6);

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
        program().AddRecord(RecordKind::Note, 7, {"2", "Б-заметка", "раз", "два"});
        program().AddRecord(RecordKind::Note, 8, {"1", "А-заметка", "другая"});
        program().folder.write("db/counter.tpc", "41\r\n");
        QCOMPARE(Column(list(), 0), (QStringList{"А-заметка", "Б-заметка"}));

        list().SelectRow(1);
        Control<QAction>(main(), QStringLiteral("ToolButton19")).trigger();
        NoteEditor editor(program());
        QVERIFY(editor.window.isVisible());
        QCOMPARE(editor.caption.text(), QStringLiteral("Б-заметка"));
        QCOMPARE(editor.note.toPlainText(), QStringLiteral("раз\nдва\n"));
        editor.note.setPlainText(QStringLiteral("раз"));
        editor.Save();

        QVERIFY(program().RecordBlock(RecordKind::Note, 7).isEmpty());
        QCOMPARE(program().LastLines(6),
                 (QStringList{"<note>", "42", "1", "Б-заметка", "раз", "</note>"}));
        QCOMPARE(program().RecordBlock(RecordKind::Note, 8).size(), 6);
        QCOMPARE(Column(list(), 1), (QStringList{"8", "42"}));
        QCOMPARE(editor.edit.text(), QStringLiteral("0"));
    }

    void listFollowsTheSortSetting() {
        program().AddRecord(RecordKind::Note, 1, {"1", "яблоко", "x"});
        program().AddRecord(RecordKind::Note, 2, {"1", "Банан", "x"});
        program().AddRecord(RecordKind::Note, 3, {"1", "арбуз", "x"});
        program().AddRecord(RecordKind::Note, 4, {"1", "ёж", "x"});
        // Locale order, not code order (which puts capitals and "ё" elsewhere).
        QCOMPARE(Column(list(), 0), (QStringList{"арбуз", "Банан", "ёж", "яблоко"}));
        QCOMPARE(list().columnWidth(0), 784);
        QCOMPARE(list().columnWidth(1), 0);

        main().Database().SetLine(14, "0");
        main().notesPage().Fill();
        QCOMPARE(Column(list(), 0), (QStringList{"яблоко", "Банан", "арбуз", "ёж"}));
    }

    void commandsWithoutASelectedRowSayNoNoteIsChosen() {
        program().AddRecord(RecordKind::Note, 1, {"1", "t", "x"});
        Control<QAction>(main(), QStringLiteral("ToolButton19")).trigger();
        Control<QAction>(main(), QStringLiteral("ToolButton20")).trigger();
        ListCommand(list(), QStringLiteral("Редактировать")).trigger();
        ListCommand(list(), QStringLiteral("Удалить")).trigger();
        // A double click below the last row edits nothing and says so.
        main().ShowPage(TForm1::kNotesPage);
        main().show();
        QVERIFY(QTest::qWaitForWindowExposed(&main()));
        const QPoint belowTheRows(10, list().viewport()->height() - 4);
        QVERIFY(!list().indexAt(belowTheRows).isValid());
        QTest::mouseDClick(list().viewport(), Qt::LeftButton, {}, belowTheRows);
        QCOMPARE(messages().texts(), QStringList(5, QStringLiteral("Заметка на выбрана.")));
        QVERIFY(!program().windows().noteEditor().isVisible());
        QCOMPARE(program().RecordBlock(RecordKind::Note, 1).size(), 6);
    }

    void deleteAsksAndRemovesOnYes() {
        program().AddRecord(RecordKind::Note, 1, {"2", "t", "x", "y"});
        QCOMPARE(ListCommand(list(), QStringLiteral("Удалить")).shortcut(),
                 QKeySequence(Qt::Key_Delete));
        QCOMPARE(ListCommand(list(), QStringLiteral("Редактировать")).shortcut(),
                 QKeySequence(Qt::CTRL | Qt::Key_E));

        list().SelectRow(0);
        messages().AnswerNext(false);
        Control<QAction>(main(), QStringLiteral("ToolButton20")).trigger();
        QCOMPARE(program().RecordBlock(RecordKind::Note, 1).size(), 7);

        list().SelectRow(0);
        messages().AnswerNext(true);
        ListCommand(list(), QStringLiteral("Удалить")).trigger();
        QVERIFY(program().RecordBlock(RecordKind::Note, 1).isEmpty());
        QCOMPARE(list().RowCount(), 0);
        QCOMPARE(SavedDatabase(), main().Database().Lines());
        for (const auto& box : messages().boxes()) {
            QCOMPARE(box.caption, QStringLiteral("Удаление"));
            QCOMPARE(box.text, QStringLiteral("Вы уверены, что хотите удалить заметку?"));
        }
        QCOMPARE(messages().boxes().size(), size_t(2));
    }

    void doubleClickEditsTheNote() {
        program().AddRecord(RecordKind::Note, 5, {"1", "двойной", "щелчок"});
        main().show();
        main().ShowPage(TForm1::kNotesPage);
        DoubleClickRow(list(), 0);
        NoteEditor editor(program());
        QVERIFY(editor.window.isVisible());
        QCOMPARE(editor.caption.text(), QStringLiteral("двойной"));
        editor.Cancel();
    }

    void exportWritesOneFilePerNoteInTheProgramFolder() {
        program().AddRecord(RecordKind::Note, 1, {"1", "../вне", "тело"});
        program().AddRecord(RecordKind::Note, 2, {"2", "Дом", "a", "b"});
        QDir(program().folder.file("export/notes")).removeRecursively();
        // The notes go below the program folder, whatever the current directory is.
        QVERIFY(QDir(program().folder.path()).mkdir(QStringLiteral("elsewhere")));
        program().services.paths.SetCurrentDirectory(program().folder.file("elsewhere"));

        Control<QAction>(main(), QStringLiteral("ToolButton40")).trigger();

        QCOMPARE(messages().texts(),
                 QStringList{"Успешно экспортировано 2 заметок в \"export/notes\"."});
        QCOMPARE(program().folder.read("export/notes/Дом.txt"), QByteArray("a\r\nb\r\n"));
        QCOMPARE(program().folder.read("export/notes/___вне.txt"),
                 QByteArray("\xF2\xE5\xEB\xEE\r\n"));
        QVERIFY(!QFile::exists(program().folder.file("export/вне.txt")));
        QVERIFY(!QFile::exists(program().folder.file("elsewhere/export")));
    }
};

QTEST_MAIN(NotesTest)
#include "notes_test.moc"
