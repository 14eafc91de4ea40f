#include "records/newnote.h"
#include "records/notes_page.h"
#include "records_program.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

using namespace plendra;
using namespace plendra::test;

namespace {

struct NoteEditor {
    explicit NoteEditor(RecordsProgram& program)
        : window(program.program.windows().noteEditor()),
          caption(Control<QLineEdit>(window, QStringLiteral("Caption"))),
          note(Control<QPlainTextEdit>(window, QStringLiteral("Note"))),
          edit(Control<QLineEdit>(window, QStringLiteral("edit"))),
          nomer(Control<QLineEdit>(window, QStringLiteral("nomer"))) {}

    void Save() { Control<QPushButton>(window, QStringLiteral("Button1")).click(); }
    void Cancel() { Control<QPushButton>(window, QStringLiteral("Button2")).click(); }

    TForm4& window;
    QLineEdit& caption;
    QPlainTextEdit& note;
    QLineEdit& edit;
    QLineEdit& nomer;
};

}  // namespace

class NotesTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }

    void newNoteIsSavedListedAndWritten() {
        RecordsProgram program;
        NoteEditor editor(program);
        PageButton(program.main(), QStringLiteral("ToolButton18")).trigger();
        QVERIFY(editor.window.isVisible());
        QVERIFY(!program.main().isEnabled());
        QCOMPARE(editor.window.windowTitle(),
                 QStringLiteral("Новая заметка/редактировать заметку"));

        editor.caption.setText(QStringLiteral("Покупки"));
        editor.note.setPlainText(QStringLiteral("хлеб\n\nмолоко\n"));
        editor.Save();

        QVERIFY(program.messages().boxes().empty());
        QVERIFY(!editor.window.isVisible());
        QVERIFY(program.main().isEnabled());
        QCOMPARE(program.LastLines(8),
                 (QStringList{"<note>", "1", "3", "Покупки", "хлеб", "", "молоко", "</note>"}));
        QCOMPARE(program.SavedLines(), program.database().lines());
        QCOMPARE(Column(program.main().notesPage().view(), 0), QStringList{"Покупки"});
        QCOMPARE(program.program.folder.read("db/counter.tpc"), QByteArray("1\r\n"));
    }

    void bodyOfOneLineBreakIsOneEmptyLine() {
        RecordsProgram program;
        NoteEditor editor(program);
        editor.window.OpenForNew();
        editor.caption.setText(QStringLiteral("пусто"));
        editor.note.setPlainText(QStringLiteral("\n"));
        editor.Save();
        QCOMPARE(program.LastLines(6), (QStringList{"<note>", "1", "1", "пусто", "", "</note>"}));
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
        QTest::newRow("not in the code page")
            << "заголовок ✓"
            << "中文 и ✓"
            << "Текст содержит символы, которые нельзя сохранить: ✓中文.";
    }
    void refusalsKeepTheEditorOpenAndWriteNothing() {
        QFETCH(QString, caption);
        QFETCH(QString, body);
        QFETCH(QString, message);
        RecordsProgram program;
        const Lines before = program.database().lines();
        NoteEditor editor(program);
        editor.window.OpenForNew();
        editor.caption.setText(caption);
        editor.note.setPlainText(body);
        editor.Save();

        QCOMPARE(program.messages().texts(), QStringList{message});
        QVERIFY(editor.window.isVisible());
        QVERIFY(!program.main().isEnabled());
        QCOMPARE(editor.caption.text(), caption);
        QCOMPARE(program.database().lines(), before);
        QCOMPARE(program.program.folder.read("db/counter.tpc"), QByteArray("0\r\n"));
    }

    void aMissingCounterIsAnErrorAndKeepsTheEditorOpen() {
        RecordsProgram program;
        QFile::remove(program.program.folder.file("db/counter.tpc"));
        const Lines before = program.database().lines();
        NoteEditor editor(program);
        editor.window.OpenForNew();
        editor.caption.setText(QStringLiteral("t"));
        editor.note.setPlainText(QStringLiteral("x"));
        editor.Save();
        QCOMPARE(program.messages().boxes().size(), size_t(1));
        QCOMPARE(program.messages().boxes().front().kind, ScriptedMessages::Kind::Error);
        QVERIFY(editor.window.isVisible());
        QCOMPARE(program.database().lines(), before);
        editor.Cancel();
    }

    void cancelAndCloseBoxClearTheEditor() {
        RecordsProgram program;
        program.Add(RecordKind::Note, 7, {"1", "старая", "строка"});
        NoteEditor editor(program);
        for (const bool cancel : {true, false}) {
            editor.window.OpenNoteEditor(7);
            QCOMPARE(editor.edit.text(), QStringLiteral("1"));
            QCOMPARE(editor.nomer.text(), QStringLiteral("7"));
            if (cancel) {
                editor.Cancel();
            } else {
                editor.window.close();
            }
            QVERIFY(!editor.window.isVisible());
            QVERIFY(program.main().isEnabled());
            QCOMPARE(editor.edit.text(), QStringLiteral("0"));
            QVERIFY(editor.caption.text().isEmpty());
            QVERIFY(editor.note.toPlainText().isEmpty());
        }
        QCOMPARE(program.Block(RecordKind::Note, 7).size(), 6);

        // A number without a note still opens the editor, empty and in edit mode.
        editor.window.OpenNoteEditor(99);
        QVERIFY(editor.window.isVisible());
        QCOMPARE(editor.edit.text(), QStringLiteral("1"));
        QVERIFY(editor.caption.text().isEmpty() && editor.note.toPlainText().isEmpty());
        editor.Cancel();
    }

    void editingReplacesTheNoteWithANewNumberAtTheEnd() {
        RecordsProgram program;
        program.Add(RecordKind::Note, 7, {"2", "Б-заметка", "раз", "два"});
        program.Add(RecordKind::Note, 8, {"1", "А-заметка", "другая"});
        program.program.folder.write("db/counter.tpc", "41\r\n");
        ReportView& list = program.main().notesPage().view();
        QCOMPARE(Column(list, 0), (QStringList{"А-заметка", "Б-заметка"}));

        list.SelectRow(1);
        PageButton(program.main(), QStringLiteral("ToolButton19")).trigger();
        NoteEditor editor(program);
        QVERIFY(editor.window.isVisible());
        QCOMPARE(editor.caption.text(), QStringLiteral("Б-заметка"));
        QCOMPARE(editor.note.toPlainText(), QStringLiteral("раз\nдва\n"));
        editor.note.setPlainText(QStringLiteral("раз"));
        editor.Save();

        QVERIFY(program.Block(RecordKind::Note, 7).isEmpty());
        QCOMPARE(program.LastLines(6),
                 (QStringList{"<note>", "42", "1", "Б-заметка", "раз", "</note>"}));
        QCOMPARE(program.Block(RecordKind::Note, 8).size(), 6);
        QCOMPARE(Column(list, 1), (QStringList{"8", "42"}));
        QCOMPARE(editor.edit.text(), QStringLiteral("0"));
    }

    void listFollowsTheSortSetting() {
        RecordsProgram program;
        program.Add(RecordKind::Note, 1, {"1", "яблоко", "x"});
        program.Add(RecordKind::Note, 2, {"1", "Банан", "x"});
        program.Add(RecordKind::Note, 3, {"1", "арбуз", "x"});
        program.Add(RecordKind::Note, 4, {"1", "ёж", "x"});
        ReportView& list = program.main().notesPage().view();
        // Locale order, not code order (which puts capitals and "ё" elsewhere).
        QCOMPARE(Column(list, 0), (QStringList{"арбуз", "Банан", "ёж", "яблоко"}));

        program.database().setLine(14, "0");
        program.main().notesPage().Fill();
        QCOMPARE(Column(list, 0), (QStringList{"яблоко", "Банан", "арбуз", "ёж"}));
    }

    void commandsWithoutASelectedRowSayNoNoteIsChosen() {
        RecordsProgram program;
        program.Add(RecordKind::Note, 1, {"1", "t", "x"});
        ReportView& list = program.main().notesPage().view();
        PageButton(program.main(), QStringLiteral("ToolButton19")).trigger();
        PageButton(program.main(), QStringLiteral("ToolButton20")).trigger();
        ListCommand(list, QStringLiteral("Редактировать")).trigger();
        ListCommand(list, QStringLiteral("Удалить")).trigger();
        QCOMPARE(program.messages().texts(), QStringList(4, QStringLiteral("Заметка на выбрана.")));
        QVERIFY(!program.program.windows().noteEditor().isVisible());
        QCOMPARE(program.Block(RecordKind::Note, 1).size(), 6);
    }

    void deleteAsksAndRemovesOnYes() {
        RecordsProgram program;
        program.Add(RecordKind::Note, 1, {"2", "t", "x", "y"});
        ReportView& list = program.main().notesPage().view();
        QCOMPARE(ListCommand(list, QStringLiteral("Удалить")).shortcut(),
                 QKeySequence(Qt::Key_Delete));
        QCOMPARE(ListCommand(list, QStringLiteral("Редактировать")).shortcut(),
                 QKeySequence(Qt::CTRL | Qt::Key_E));

        list.SelectRow(0);
        program.messages().AnswerNext(false);
        PageButton(program.main(), QStringLiteral("ToolButton20")).trigger();
        QCOMPARE(program.Block(RecordKind::Note, 1).size(), 7);

        list.SelectRow(0);
        program.messages().AnswerNext(true);
        ListCommand(list, QStringLiteral("Удалить")).trigger();
        QVERIFY(program.Block(RecordKind::Note, 1).isEmpty());
        QCOMPARE(list.RowCount(), 0);
        QCOMPARE(program.SavedLines(), program.database().lines());
        for (const auto& box : program.messages().boxes()) {
            QCOMPARE(box.caption, QStringLiteral("Удаление"));
            QCOMPARE(box.text, QStringLiteral("Вы уверены, что хотите удалить заметку?"));
        }
        QCOMPARE(program.messages().boxes().size(), size_t(2));
    }

    void doubleClickEditsTheNote() {
        RecordsProgram program;
        program.Add(RecordKind::Note, 5, {"1", "двойной", "щелчок"});
        program.main().show();
        program.main().ShowPage(TForm1::kNotesPage);
        DoubleClickRow(program.main().notesPage().view(), 0);
        NoteEditor editor(program);
        QVERIFY(editor.window.isVisible());
        QCOMPARE(editor.caption.text(), QStringLiteral("двойной"));
        editor.Cancel();
    }

    void exportWritesOneFilePerNoteInTheProgramFolder() {
        RecordsProgram program;
        program.Add(RecordKind::Note, 1, {"1", "../вне", "тело"});
        program.Add(RecordKind::Note, 2, {"2", "Дом", "a", "b"});
        QDir(program.program.folder.file("export/notes")).removeRecursively();

        PageButton(program.main(), QStringLiteral("ToolButton40")).trigger();

        QCOMPARE(program.messages().texts(),
                 QStringList{"Успешно экспортировано 2 заметок в \"export/notes\"."});
        QCOMPARE(program.program.folder.read("export/notes/Дом.txt"), QByteArray("a\r\nb\r\n"));
        QCOMPARE(program.program.folder.read("export/notes/___вне.txt"),
                 QByteArray("\xF2\xE5\xEB\xEE\r\n"));
        QVERIFY(!QFile::exists(program.program.folder.file("export/вне.txt")));
    }
};

QTEST_MAIN(NotesTest)
#include "notes_test.moc"
