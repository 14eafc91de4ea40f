#include "app/main_form.h"
#include "calendar/calendar_page.h"
#include "records/newnote.h"
#include "records/notes_page.h"
#include "records/tasks_page.h"
#include "support/program_fixture.h"
#include "support/test_environment.h"
#include "widgets/report_view.h"

#include <QAction>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QtTest>

#include <optional>

using namespace plendra;
using namespace plendra::test;

namespace {

// The fields of a calendar entry on a day with a signal at 9:00 (offsets 2 to 18).
QStringList EntryOn(const QString& day) {
    return {day, "12", "2026", "",   "",    "Событие " + day, "10", "0", "11", "0", "n", "9",
            "0", "1",  day,    "12", "2026"};
}

std::optional<QString> SelectedTitle(const ReportView& list) {
    const std::optional<int> row = list.SelectedRow();
    if (!row) {
        return std::nullopt;
    }
    return list.Row(*row).cells.value(0);
}

}  // namespace

class ListSelectionTest : public LoggedInTest {
    Q_OBJECT

    ReportView& Notes() { return Main().NotesPage().ViewWithRows(); }
    ReportView& Tasks() { return Main().TasksPage().ViewWithRows(); }
    ReportView& Calendar() { return Main().CalendarPage().ViewWithRows(); }

  private slots:
    // A switch changes one line of the record, which keeps its number and its row.
    void switchesKeepTheirRowSelected() {
        Program().AddRecord(RecordKind::Task, 1, {"1.Высокий", "первая", "1", "1", "2027", "0"});
        Program().AddRecord(RecordKind::Task, 2, {"1.Высокий", "вторая", "1", "1", "2027", "0"});
        Program().AddRecord(RecordKind::Calendar, 11, EntryOn("30"));
        Program().AddRecord(RecordKind::Calendar, 12, EntryOn("10"));
        Program().AddRecord(RecordKind::Calendar, 13, EntryOn("20"));

        Tasks().SelectKey(QStringLiteral("2"));
        ListCommand(Tasks(), QStringLiteral("Поменять значение")).trigger();
        QCOMPARE(Program().RecordBlock(RecordKind::Task, 2).value(7), QStringLiteral("1"));
        QCOMPARE(Tasks().SelectedKey(), std::optional(QStringLiteral("2")));

        Calendar().SelectKey(QStringLiteral("13"));
        ListCommand(Calendar(), QStringLiteral("Сигнал вкл.\\откл.")).trigger();
        QCOMPARE(Program().RecordBlock(RecordKind::Calendar, 13).value(15), QStringLiteral("0"));
        QCOMPARE(Calendar().SelectedKey(), std::optional(QStringLiteral("13")));
        QVERIFY(Messages().Boxes().empty());
    }

    // A saved note gets a new number and a new place in the sorted list: the selection follows
    // it there, for an edited note and a new one alike.
    void aSavedNoteIsSelectedWhereTheSortingPutsIt() {
        Program().AddRecord(RecordKind::Note, 1, {"1", "Арбуз", "x"});
        Program().AddRecord(RecordKind::Note, 2, {"1", "Вишня", "x"});
        Program().AddRecord(RecordKind::Note, 3, {"1", "Яблоко", "x"});
        Program().folder.Write("db/counter.tpc", "41\r\n");
        auto& editor = Program().Windows().NoteEditor();
        EditorControls controls(editor);
        auto& caption = Control<QLineEdit>(editor, QStringLiteral("Caption"));

        Notes().SelectKey(QStringLiteral("3"));
        Control<QAction>(Main(), QStringLiteral("ToolButton19")).trigger();
        caption.setText(QStringLiteral("Банан"));
        controls.Save();
        QCOMPARE(Notes().SelectedRow(), std::optional(1));
        QCOMPARE(Notes().SelectedKey(), std::optional(QStringLiteral("42")));

        editor.OpenForNew();
        caption.setText(QStringLiteral("Груша"));
        Control<QPlainTextEdit>(editor, QStringLiteral("Note")).setPlainText(QStringLiteral("y"));
        controls.Save();
        QCOMPARE(SelectedTitle(Notes()), std::optional(QStringLiteral("Груша")));
        QCOMPARE(Notes().SelectedKey(), std::optional(QStringLiteral("43")));
    }

    // After a deletion the row below the deleted one is selected, or the row above when the last
    // row went; nothing is selected when no row is left.
    void aDeletionSelectsTheNeighbour() {
        Program().AddRecord(RecordKind::Calendar, 11, EntryOn("30"));
        Program().AddRecord(RecordKind::Calendar, 12, EntryOn("10"));
        Program().AddRecord(RecordKind::Calendar, 13, EntryOn("20"));
        Program().AddRecord(RecordKind::Calendar, 14, EntryOn("25"));
        // Sorted by date: 12, 13, 14, 11.
        struct Case {
            const char* deleted;
            std::optional<QString> selected;
        };
        const Case cases[] = {{"13", QStringLiteral("14")},
                              {"11", QStringLiteral("14")},
                              {"12", QStringLiteral("14")},
                              {"14", std::nullopt}};
        for (const Case& c : cases) {
            Calendar().SelectKey(QString::fromLatin1(c.deleted));
            Messages().AnswerNext(true);
            ListCommand(Calendar(), QStringLiteral("Удалить")).trigger();
            QVERIFY2(
                Program().RecordBlock(RecordKind::Calendar, QString(c.deleted).toInt()).isEmpty(),
                c.deleted);
            QCOMPARE(Calendar().SelectedKey(), c.selected);
        }
    }

    // The login opens on the contacts page; a refill of a hidden list waits until the list is
    // shown or read, and then shows the rows of that moment, the selection still on its key.
    void aHiddenListShowsItsRowsWhenShownWithItsSelection() {
        QCOMPARE(Main().CurrentPage(), int(TForm1::kContactsPage));
        Program().AddRecord(RecordKind::Note, 1, {"1", "Вишня", "x"});
        Program().AddRecord(RecordKind::Note, 2, {"1", "Яблоко", "x"});
        QVERIFY(Notes().SelectKey(QStringLiteral("2")));
        Program().AddRecord(RecordKind::Note, 3, {"1", "Арбуз", "x"});
        ReportView& hidden = Main().NotesPage().ViewWithoutMakingRows();
        QVERIFY(hidden.RowsWaiting());

        // Shown: made before the page paints, read here without asking for them.
        Main().ShowPage(TForm1::kNotesPage);
        QVERIFY(!hidden.RowsWaiting());
        QCOMPARE(hidden.model()->rowCount(), 3);
        QCOMPARE(hidden.model()->index(0, 0).data().toString(), QStringLiteral("Арбуз"));
        QCOMPARE(hidden.SelectedKey(), std::optional(QStringLiteral("2")));

        // A shown list is refilled at once.
        Program().AddRecord(RecordKind::Note, 4, {"1", "Банан", "x"});
        QVERIFY(!hidden.RowsWaiting());
        QCOMPARE(hidden.model()->rowCount(), 4);
    }

    // A note saved from the editor while another page is shown is selected in the notes list;
    // the hidden lists of other kinds stay waiting, as no row of theirs can have its number.
    void aRecordSavedOnAHiddenPageIsSelectedInItsList() {
        Program().AddRecord(RecordKind::Note, 1, {"1", "Вишня", "x"});
        Program().AddRecord(RecordKind::Calendar, 11, EntryOn("30"));
        Program().folder.Write("db/counter.tpc", "41\r\n");
        auto& editor = Program().Windows().NoteEditor();
        EditorControls controls(editor);
        editor.OpenForNew();
        Control<QLineEdit>(editor, QStringLiteral("Caption")).setText(QStringLiteral("Арбуз"));
        Control<QPlainTextEdit>(editor, QStringLiteral("Note")).setPlainText(QStringLiteral("y"));
        controls.Save();
        QCOMPARE(Main().CurrentPage(), int(TForm1::kContactsPage));
        QVERIFY(Main().CalendarPage().ViewWithoutMakingRows().RowsWaiting());
        QCOMPARE(Notes().SelectedKey(), std::optional(QStringLiteral("42")));
        QCOMPARE(SelectedTitle(Notes()), std::optional(QStringLiteral("Арбуз")));
    }
};

PLENDRA_TEST_MAIN(ListSelectionTest)
#include "list_selection_test.moc"
