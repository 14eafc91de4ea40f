#include "app/main_form.h"
#include "calendar/calendar_page.h"
#include "contacts/contacts_page.h"
#include "records/links_page.h"
#include "records/notes_page.h"
#include "records/tasks_page.h"
#include "support/program_fixture.h"
#include "support/test_environment.h"
#include "widgets/report_view.h"

#include <QAction>
#include <QApplication>
#include <QtTest>

#include <functional>

using namespace plendra;
using namespace plendra::test;

namespace {

// A record page of the main window: its list, two records of its kind, and the commands that
// work on the chosen row with what they say when no row is chosen.
struct RecordPage {
    const char* name;
    int page;
    RecordKind kind;
    std::function<ReportView&(TForm1&)> list;
    // The lines between the number and the closing tag of records 1 and 2.
    QStringList first;
    QStringList second;
    // The toolbar buttons (by design name) and the list commands (by text) that need a row.
    QStringList buttons;
    QStringList listCommands;
    // Whether a double click on the list runs a command on the chosen row (the others do
    // nothing without one).
    bool doubleClickNeedsARow;
    QString deleteButton;
    QString noneChosen;
    QString deleteQuestion;
};

QStringList Contact(const QString& surname, const QString& name) {
    QStringList fields(23);
    fields[0] = QStringLiteral("6");
    fields[1] = surname;
    fields[2] = name;
    return fields;
}

// An entry on the day, with no times and its signal at 9:00 switched off.
QStringList CalendarEntry(const QString& day, const QString& text) {
    return {day, "1", "2027", "", "", text, "", "", "", "", "n", "9", "0", "0", day, "1", "2027"};
}

const std::vector<RecordPage>& RecordPages() {
    static const std::vector<RecordPage> pages = {
        {"contacts",
         TForm1::kContactsPage,
         RecordKind::Contact,
         [](TForm1& main) -> ReportView& { return main.ContactsPage().ViewWithRows(); },
         Contact("Иванов", "Иван"),
         Contact("Петров", "Пётр"),
         {"ToolButton15", "ToolButton16"},
         {"Перейти на веб-адрес контакта", "Отправить письмо на e-mail контакта", "Редактировать",
          "Удалить"},
         true,
         "ToolButton16",
         "Ни один контакт не выбран.",
         "Вы уверены, что хотите удалить контакт?"},
        {"notes",
         TForm1::kNotesPage,
         RecordKind::Note,
         [](TForm1& main) -> ReportView& { return main.NotesPage().ViewWithRows(); },
         {"1", "Первая", "x"},
         {"2", "Вторая", "x", "y"},
         {"ToolButton19", "ToolButton20"},
         {"Редактировать", "Удалить"},
         true,
         "ToolButton20",
         "Заметка на выбрана.",
         "Вы уверены, что хотите удалить заметку?"},
        {"calendar",
         TForm1::kCalendarPage,
         RecordKind::Calendar,
         [](TForm1& main) -> ReportView& { return main.CalendarPage().ViewWithRows(); },
         CalendarEntry("5", "Первая"),
         CalendarEntry("6", "Вторая"),
         {"ToolButton23", "ToolButton24"},
         {"Редактировать", "Удалить", "Сигнал вкл.\\откл."},
         false,
         "ToolButton24",
         "Ни одна запись не выбрана.",
         "Вы уверены, что хотите удалить запись?"},
        {"links",
         TForm1::kLinksPage,
         RecordKind::Link,
         [](TForm1& main) -> ReportView& { return main.LinksPage().ViewWithRows(); },
         {"Первая", "http://", "a.example", ""},
         {"Вторая", "http://", "b.example", ""},
         {"ToolButton27", "ToolButton28"},
         {"Редактировать", "Удалить"},
         false,
         "ToolButton28",
         "Ни одна ссылка не выбрана.",
         "Вы уверены, что хотите удалить ссылку?"},
        {"tasks",
         TForm1::kTasksPage,
         RecordKind::Task,
         [](TForm1& main) -> ReportView& { return main.TasksPage().ViewWithRows(); },
         {"1.Высокий", "первая", "1", "1", "2030", "0"},
         {"2.Средний", "вторая", "1", "1", "2030", "0"},
         {"ToolButton37", "ToolButton38"},
         {"Редактировать", "Удалить", "Поменять значение"},
         true,
         "ToolButton38",
         "Ни одна задача не выбрана.",
         "Вы уверены, что хотите удалить задачу?"},
    };
    return pages;
}

// The names of the top-level windows shown.
QStringList ShownWindows() {
    QStringList shown;
    for (const QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible()) {
            shown << window->objectName();
        }
    }
    return shown;
}

}  // namespace

// What every record page does with the commands on its chosen row.
class RecordPagesTest : public LoggedInTest {
    Q_OBJECT

    const RecordPage& Page() {
        QFETCH_GLOBAL(int, row);
        return RecordPages().at(std::size_t(row));
    }

    void AddBothRecords(const RecordPage& page) {
        Program().AddRecord(page.kind, 1, page.first);
        Program().AddRecord(page.kind, 2, page.second);
    }

    void Delete(const RecordPage& page, const QString& key, bool answer, bool fromToolbar) {
        ReportView& list = page.list(Main());
        QVERIFY(list.SelectKey(key));
        Messages().AnswerNext(answer);
        QAction& command = fromToolbar ? Control<QAction>(Main(), page.deleteButton)
                                       : ListCommand(list, QStringLiteral("Удалить"));
        command.trigger();
    }

  private slots:
    // Every test function runs once on each page.
    void initTestCase_data() {
        QTest::addColumn<int>("row");
        for (std::size_t row = 0; row < RecordPages().size(); ++row) {
            QTest::newRow(RecordPages()[row].name) << int(row);
        }
    }

    // Each command, and a double click below the rows, says that no row is chosen, opens
    // nothing and changes nothing.
    void commandsWithoutAChosenRowSaySoAndChangeNothing() {
        const RecordPage& page = Page();
        AddBothRecords(page);
        ReportView& list = page.list(Main());
        Main().ShowPage(page.page);
        Main().show();
        QVERIFY(QTest::qWaitForWindowExposed(&Main()));
        const Lines before = Main().Database().Lines().Copy();
        const QStringList shownBefore = ShownWindows();

        for (const QString& button : page.buttons) {
            Control<QAction>(Main(), button).trigger();
        }
        for (const QString& command : page.listCommands) {
            ListCommand(list, command).trigger();
        }
        const QPoint belowTheRows(10, list.viewport()->height() - 4);
        QVERIFY(!list.indexAt(belowTheRows).isValid());
        QTest::mouseDClick(list.viewport(), Qt::LeftButton, {}, belowTheRows);

        const qsizetype asked =
            page.buttons.size() + page.listCommands.size() + (page.doubleClickNeedsARow ? 1 : 0);
        QCOMPARE(Messages().Texts(), QStringList(asked, page.noneChosen));
        QCOMPARE(ShownWindows(), shownBefore);
        QVERIFY(Program().services.shell.opened.isEmpty());
        QCOMPARE(Main().Database().Lines(), before);
        QCOMPARE(list.RowCount(), 2);
    }

    // Both ways of deleting ask first; No keeps the chosen record, Yes removes it alone and
    // saves at once.
    void deleteAsksAndRemovesTheChosenRecordOnYesOnly() {
        const RecordPage& page = Page();
        AddBothRecords(page);
        ReportView& list = page.list(Main());
        QCOMPARE(ListCommand(list, QStringLiteral("Удалить")).shortcut(),
                 QKeySequence(Qt::Key_Delete));
        QCOMPARE(ListCommand(list, QStringLiteral("Редактировать")).shortcut(),
                 QKeySequence(Qt::CTRL | Qt::Key_E));
        const Lines before = Main().Database().Lines().Copy();

        for (const bool fromToolbar : {true, false}) {
            Delete(page, QStringLiteral("2"), false, fromToolbar);
            QCOMPARE(Main().Database().Lines(), before);
            QCOMPARE(list.RowCount(), 2);
        }

        const QStringList first = Program().RecordBlock(page.kind, 1);
        Delete(page, QStringLiteral("2"), true, true);
        QVERIFY(Program().RecordBlock(page.kind, 2).isEmpty());
        QCOMPARE(Program().RecordBlock(page.kind, 1), first);
        QCOMPARE(list.RowCount(), 1);
        QCOMPARE(SavedDatabase(), Main().Database().Lines());

        Delete(page, QStringLiteral("1"), true, false);
        QVERIFY(Program().RecordBlock(page.kind, 1).isEmpty());
        QCOMPARE(list.RowCount(), 0);
        QCOMPARE(SavedDatabase(), Main().Database().Lines());

        QCOMPARE(Messages().Boxes().size(), std::size_t(4));
        for (const ScriptedMessages::Box& box : Messages().Boxes()) {
            QCOMPARE(box.caption, QStringLiteral("Удаление"));
            QCOMPARE(box.text, page.deleteQuestion);
        }
    }
};

PLENDRA_TEST_MAIN(RecordPagesTest)
#include "record_pages_test.moc"
