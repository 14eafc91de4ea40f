/*
 * Works the task editor and the task list through their own controls and compares what follows
 * with the database lines, the list's cells and the message texts. A record starts either in the
 * editor, by filling its fields and saving, or straight in the database through the fixture; the
 * list is then read to see its order and marks. Where a command should save, the file is compared
 * with the lines in memory. The editor is one form used again and again, so several tests check
 * what an earlier use leaves in it.
 */
#include "app/main_form.h"
#include "records/newtodo.h"
#include "records/tasks_page.h"
#include "support/program_fixture.h"
#include "support/test_environment.h"
#include "widgets/report_view.h"

#include <QAction>
#include <QColor>
#include <QComboBox>
#include <QFont>
#include <QLineEdit>
#include <QPalette>
#include <QtTest>

using namespace plendra;
using namespace plendra::test;

namespace {

struct TaskEditor : EditorControls {
    // The base is built before the members, so its window can be used to find them. All members
    // are references into the program's one editor form and must not outlive the program.
    explicit TaskEditor(ProgramFixture& program)
        : EditorControls(program.Windows().TaskEditor()),
          form(program.Windows().TaskEditor()),
          priority(Control<QComboBox>(window, QStringLiteral("Priority"))),
          comm(Control<QLineEdit>(window, QStringLiteral("Comm"))),
          fd(Control<QLineEdit>(window, QStringLiteral("FD"))),
          fm(Control<QLineEdit>(window, QStringLiteral("FM"))),
          fy(Control<QLineEdit>(window, QStringLiteral("FY"))),
          number(Control<QLineEdit>(window, QStringLiteral("number"))) {}

    // The day is set before month and year, so these can still cut it: 31, 02 and 2027 end as 28.
    // The item is a position in the box, 0 for "1.Высокий".
    void Fill(int item, const QString& comment, const QString& day, const QString& month,
              const QString& year) {
        priority.setCurrentIndex(item);
        comm.setText(comment);
        fd.setText(day);
        fm.setText(month);
        fy.setText(year);
    }

    TForm9& form;
    QComboBox& priority;
    QLineEdit& comm;
    QLineEdit& fd;
    QLineEdit& fm;
    QLineEdit& fy;
    QLineEdit& number;
};

// The fixture's clock stands at 21.12.2026.
const QString kToday = QStringLiteral("21");
const QString kMonth = QStringLiteral("12");
const QString kYear = QStringLiteral("2026");

}  // namespace

// A row's cells are priority, done mark, comment, date and record number. Column 4 therefore gives
// the order of the records, and column 1 their done marks.
class TasksTest : public LoggedInTest {
    Q_OBJECT

    ReportView& List() { return Main().TasksPage().ViewWithRows(); }

  private slots:

    void typedDatesAreCorrectedAndOnlyDigitsAreTaken() {
        TaskEditor editor(Program());
        editor.form.OpenForNew();
        // The letter is dropped, and the remaining 35 is more than any month has, so it becomes
        // 31.
        Type(editor.fd, QStringLiteral("3a5"));
        QCOMPARE(editor.fd.text(), QStringLiteral("31"));
        // No year is entered yet, so February is allowed its 29 days.
        Type(editor.fm, QStringLiteral("2"));
        QCOMPARE(editor.fd.text(), QStringLiteral("29"));
        // The month is emptied first, or the 31 set next would be cut at once by the old month.
        // The values set by setText below show that the correction does not depend on key presses.
        editor.fm.clear();
        editor.fd.setText(QStringLiteral("31"));
        editor.fm.setText(QStringLiteral("4"));
        QCOMPARE(editor.fd.text(), QStringLiteral("30"));
        editor.fm.clear();
        editor.fd.setText(QStringLiteral("31"));
        // A leading zero does not matter: 02 cuts the day just as 2 does.
        editor.fm.setText(QStringLiteral("02"));
        QCOMPARE(editor.fd.text(), QStringLiteral("29"));
        // Once typed in full, a year that is no leap year leaves February 28 days.
        Type(editor.fy, QStringLiteral("20x30"));
        QCOMPARE(editor.fy.text(), QStringLiteral("2030"));
        QCOMPARE(editor.fd.text(), QStringLiteral("28"));
        // Typing stops at two digits for day and month and four for the year.
        Type(editor.fy, QStringLiteral("1"));
        QCOMPARE(editor.fy.text(), QStringLiteral("2030"));
        Type(editor.fm, QStringLiteral("1"));
        QCOMPARE(editor.fm.text(), QStringLiteral("02"));
        editor.Cancel();
    }

    void saveChecksInOrderAcceptsTodayAndStoresTheDigitsAsTyped() {
        TaskEditor editor(Program());
        Control<QAction>(Main(), QStringLiteral("ToolButton36")).trigger();
        QVERIFY(editor.window.isVisible());
        QVERIFY(!Main().isEnabled());
        QCOMPARE(editor.window.windowTitle(), QStringLiteral("Новое дело/редактировать дело"));
        QCOMPARE(editor.priority.currentIndex(), -1);

        // Each of the five saves gets one check further than the one before, and the collected
        // messages give the order: priority, comment, missing date, past date, reserved line.
        editor.Save();
        editor.priority.setCurrentIndex(1);
        editor.Save();
        editor.comm.setText(QStringLiteral("отчёт"));
        editor.Save();
        // One day before the fixture's clock, the nearest date that has to be refused.
        editor.Fill(1, QStringLiteral("отчёт"), QStringLiteral("20"), kMonth, kYear);
        editor.Save();
        editor.Fill(1, QStringLiteral("<todo>"), kToday, kMonth, kYear);
        editor.Save();
        QCOMPARE(Messages().Texts(),
                 (QStringList{"Приоритет не задан.", "Отсутствует комментарий.",
                              "Дата выполнения задана не полностью.", "Дата выполнения уже прошла.",
                              "Поле не может совпадать со служебной строкой <todo>."}));
        QVERIFY(editor.window.isVisible());
        QVERIFY(Program().RecordBlock(RecordKind::Task, 1).isEmpty());

        editor.Fill(1, QStringLiteral("отчёт"), kToday, kMonth, kYear);
        editor.Save();
        QVERIFY(!editor.window.isVisible());
        QVERIFY(Main().isEnabled());
        // Nine lines make a task: opening line, number, priority, comment, day, month, year, done
        // flag and closing line.
        QCOMPARE(Program().LastLines(9), (QStringList{"<todo>", "1", "2.Средний", "отчёт", "21",
                                                      "12", "2026", "0", "</todo>"}));
        QCOMPARE(SavedDatabase(), Main().Database().Lines());

        editor.form.OpenForNew();
        editor.Fill(0, QStringLiteral("февраль"), QStringLiteral("31"), QStringLiteral("02"),
                    QStringLiteral("2027"));
        editor.Save();
        // The digits are stored as typed; the day that February 2027 lacks was cut.
        QCOMPARE(Program().LastLines(9), (QStringList{"<todo>", "2", "1.Высокий", "февраль", "28",
                                                      "02", "2027", "0", "</todo>"}));
        // Added second but shown first, as high priority comes before medium.
        QCOMPARE(List().Row(0).cells,
                 (QStringList{"1.Высокий", "Нет", "февраль", "28.02.2027", "2"}));
        QCOMPARE(List().RowCount(), 2);
    }

    void editingCorrectsTheStoredDateAndSavesAsNotDone() {
        Program().AddRecord(RecordKind::Task, 5, {"3.Низкий", "старое", "31", "4", "2027", "1"});
        // This priority is none of those the list shows, so the record gets no row. The checks at
        // the end make sure that editing another record leaves it whole.
        Program().AddRecord(RecordKind::Task, 6, {"9.Прочее", "скрытое", "1", "1", "2027", "0"});
        QCOMPARE(List().RowCount(), 1);

        TaskEditor editor(Program());
        editor.form.OpenForNew();
        // Cancelling keeps the chosen priority, so the editor now holds position 0. Position 2
        // found later must then come from the opened record.
        editor.priority.setCurrentIndex(0);
        editor.Cancel();
        Program().AddRecord(RecordKind::Task, 7, {"3.Низкий", "второе", "1", "1", "2027", "0"});
        List().SelectRow(1);
        // Task 5 is done and task 7 is open; open ones come first, which puts 5 in the second row.
        QCOMPARE(List().Row(1).key, QStringLiteral("5"));
        Control<QAction>(Main(), QStringLiteral("ToolButton37")).trigger();
        QVERIFY(editor.window.isVisible());
        // Here "1" marks the editing of a stored record, whose number is in the field checked
        // next; closing sets it back to "0".
        QCOMPARE(editor.edit.text(), QStringLiteral("1"));
        QCOMPARE(editor.number.text(), QStringLiteral("5"));
        QCOMPARE(editor.priority.currentIndex(), 2);
        QCOMPARE(editor.comm.text(), QStringLiteral("старое"));
        QCOMPARE(editor.fd.text(), QStringLiteral("30"));
        editor.Save();

        // Saving removes the old block and writes a new one at the end under another number, so
        // nothing may rely on 5 afterwards. The done flag goes from 1 to 0 on the way.
        QVERIFY(Program().RecordBlock(RecordKind::Task, 5).isEmpty());
        QCOMPARE(Program().LastLines(9), (QStringList{"<todo>", "1", "3.Низкий", "старое", "30",
                                                      "4", "2027", "0", "</todo>"}));
        QCOMPARE(Program().RecordBlock(RecordKind::Task, 6).size(), 9);
        QCOMPARE(Column(List(), 4), (QStringList{"7", "1"}));
    }

    void closingClearsAllButThePriority() {
        Program().AddRecord(RecordKind::Task, 5, {"2.Средний", "к", "1", "1", "2030", "0"});
        TaskEditor editor(Program());
        // Cancel and the window's own close must leave the same state behind, so both go through
        // the same checks.
        for (const bool cancel : {true, false}) {
            editor.form.OpenTaskEditor(5);
            if (cancel) {
                editor.Cancel();
            } else {
                editor.window.close();
            }
            QVERIFY(Main().isEnabled());
            QCOMPARE(editor.edit.text(), QStringLiteral("0"));
            QVERIFY(editor.comm.text().isEmpty() && editor.fd.text().isEmpty() &&
                    editor.fm.text().isEmpty() && editor.fy.text().isEmpty() &&
                    editor.number.text().isEmpty());
            QCOMPARE(editor.priority.currentIndex(), 1);
        }
        // There is no task 99: the request is ignored and no empty editor appears.
        editor.form.OpenTaskEditor(99);
        QVERIFY(!editor.window.isVisible());
    }

    void doneFlagSwitchesByDoubleClickAndMenu() {
        Program().AddRecord(RecordKind::Task, 1, {"1.Высокий", "первое", "1", "1", "2030", "1"});
        Program().AddRecord(RecordKind::Task, 2, {"1.Высокий", "второе", "1", "1", "2030", "0"});
        Program().AddRecord(RecordKind::Task, 3, {"2.Средний", "третье", "1", "1", "2030", "0"});
        // The done task comes last although its priority is high: the done mark counts before the
        // priority.
        QCOMPARE(Column(List(), 4), (QStringList{"2", "3", "1"}));

        Main().show();
        Main().ShowPage(TForm1::kTasksPage);
        // Row 2 is task 1. Once open again, it moves to the top by its priority.
        DoubleClickRow(List(), 2);
        QCOMPARE(Column(List(), 4), (QStringList{"1", "2", "3"}));
        QCOMPARE(Column(List(), 1), (QStringList{"Нет", "Нет", "Нет"}));
        QCOMPARE(SavedDatabase(), Main().Database().Lines());

        QAction& toggle = ListCommand(List(), QStringLiteral("Поменять значение"));
        QCOMPARE(toggle.shortcut(), QKeySequence(Qt::CTRL | Qt::Key_S));
        // Row 2 is now task 3. It was last already and stays there when done, so the order does
        // not change and the mark alone does.
        List().SelectRow(2);
        toggle.trigger();
        QCOMPARE(Column(List(), 4), (QStringList{"1", "2", "3"}));
        QCOMPARE(Column(List(), 1), (QStringList{"Нет", "Нет", "Да"}));
        QVERIFY(Messages().Boxes().empty());

        // The done task is set apart from the open ones in every cell: faint and struck through.
        const QAbstractItemModel& rows = *List().model();
        for (int column = 0; column < rows.columnCount(); ++column) {
            const QModelIndex done = rows.index(2, column);
            const QModelIndex open = rows.index(1, column);
            QVERIFY(done.data(Qt::FontRole).value<QFont>().strikeOut());
            QCOMPARE(done.data(Qt::ForegroundRole).value<QColor>(),
                     List().palette().color(QPalette::Disabled, QPalette::Text));
            // Open tasks supply no font or colour at all, which leaves them to the view's
            // defaults.
            QVERIFY(!open.data(Qt::FontRole).isValid());
            QVERIFY(!open.data(Qt::ForegroundRole).isValid());
        }
    }

    // A row chosen before does not stay the target of a double click below the rows.
    void doubleClickOnTheEmptyPartFlipsNothingAfterARowWasChosen() {
        Program().AddRecord(RecordKind::Task, 1, {"1.Высокий", "первое", "1", "1", "2030", "0"});
        Main().ShowPage(TForm1::kTasksPage);
        Main().show();
        // Rows have real positions just after the window is laid out and shown; the mouse
        // coordinates below depend on them.
        QVERIFY(QTest::qWaitForWindowExposed(&Main()));
        const QPoint row = List().visualRect(List().model()->index(0, 0)).center();
        QTest::mouseClick(List().viewport(), Qt::LeftButton, {}, row);
        QCOMPARE(List().SelectedRow(), std::optional<int>(0));

        const QPoint belowTheRows(10, List().viewport()->height() - 4);
        // Makes sure that the point really lies below the rows, or the double click would flip the
        // task and prove nothing.
        QVERIFY(!List().indexAt(belowTheRows).isValid());
        QTest::mouseDClick(List().viewport(), Qt::LeftButton, {}, belowTheRows);
        QCOMPARE(Messages().Texts(), QStringList{"Ни одна задача не выбрана."});
        QCOMPARE(List().SelectedRow(), std::nullopt);
        QCOMPARE(Column(List(), 1), QStringList{"Нет"});
        // Position 7 of the nine lines is the done flag, so the stored record is unchanged as well
        // as the cell.
        QCOMPARE(Program().RecordBlock(RecordKind::Task, 1).at(7), QStringLiteral("0"));

        // A single click there clears the selection as well.
        QTest::mouseClick(List().viewport(), Qt::LeftButton, {}, row);
        // Chosen again, so that the cleared selection at the end is the work of the single click.
        QCOMPARE(List().SelectedRow(), std::optional<int>(0));
        QTest::mouseClick(List().viewport(), Qt::LeftButton, {}, belowTheRows);
        QCOMPARE(List().SelectedRow(), std::nullopt);
    }
};

PLENDRA_TEST_MAIN(TasksTest)
#include "tasks_test.moc"
