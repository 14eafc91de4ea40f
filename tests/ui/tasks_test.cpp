#include "records/newtodo.h"
#include "records/tasks_page.h"
#include "records_program.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

using namespace plendra;
using namespace plendra::test;

namespace {

struct TaskEditor {
    explicit TaskEditor(RecordsProgram& program)
        : window(program.program.windows().taskEditor()),
          priority(Control<QComboBox>(window, QStringLiteral("Priority"))),
          comm(Control<QLineEdit>(window, QStringLiteral("Comm"))),
          fd(Control<QLineEdit>(window, QStringLiteral("FD"))),
          fm(Control<QLineEdit>(window, QStringLiteral("FM"))),
          fy(Control<QLineEdit>(window, QStringLiteral("FY"))),
          edit(Control<QLineEdit>(window, QStringLiteral("edit"))),
          number(Control<QLineEdit>(window, QStringLiteral("number"))) {}

    void Save() { Control<QPushButton>(window, QStringLiteral("Button1")).click(); }
    void Cancel() { Control<QPushButton>(window, QStringLiteral("Button2")).click(); }
    void Fill(int item, const QString& comment, const QString& day, const QString& month,
              const QString& year) {
        priority.setCurrentIndex(item);
        comm.setText(comment);
        fd.setText(day);
        fm.setText(month);
        fy.setText(year);
    }

    TForm9& window;
    QComboBox& priority;
    QLineEdit& comm;
    QLineEdit& fd;
    QLineEdit& fm;
    QLineEdit& fy;
    QLineEdit& edit;
    QLineEdit& number;
};

// The fixture's clock stands at 21.12.2026.
const QString kToday = QStringLiteral("21");
const QString kMonth = QStringLiteral("12");
const QString kYear = QStringLiteral("2026");

}  // namespace

class TasksTest : public QObject {
    Q_OBJECT

  private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }

    void typedDatesAreCorrectedAndOnlyDigitsAreTaken() {
        RecordsProgram program;
        TaskEditor editor(program);
        editor.window.OpenForNew();
        QCOMPARE(editor.fd.maxLength(), 2);
        QCOMPARE(editor.fm.maxLength(), 2);
        QCOMPARE(editor.fy.maxLength(), 4);

        Type(editor.fd, QStringLiteral("3a5"));
        QCOMPARE(editor.fd.text(), QStringLiteral("31"));
        Type(editor.fm, QStringLiteral("2"));
        QCOMPARE(editor.fd.text(), QStringLiteral("29"));
        editor.fm.clear();
        editor.fd.setText(QStringLiteral("31"));
        editor.fm.setText(QStringLiteral("4"));
        QCOMPARE(editor.fd.text(), QStringLiteral("30"));
        editor.fm.clear();
        editor.fd.setText(QStringLiteral("31"));
        editor.fm.setText(QStringLiteral("02"));
        QCOMPARE(editor.fd.text(), QStringLiteral("31"));
        Type(editor.fy, QStringLiteral("20x30"));
        QCOMPARE(editor.fy.text(), QStringLiteral("2030"));
        editor.Cancel();
    }

    void saveChecksInOrderAcceptsTodayAndStoresTheDigitsAsTyped() {
        RecordsProgram program;
        TaskEditor editor(program);
        PageButton(program.main(), QStringLiteral("ToolButton36")).trigger();
        QVERIFY(editor.window.isVisible());
        QVERIFY(!program.main().isEnabled());
        QCOMPARE(editor.priority.currentIndex(), -1);

        editor.Save();
        editor.priority.setCurrentIndex(1);
        editor.Save();
        editor.comm.setText(QStringLiteral("отчёт"));
        editor.Save();
        editor.Fill(1, QStringLiteral("отчёт"), QStringLiteral("20"), kMonth, kYear);
        editor.Save();
        editor.Fill(1, QStringLiteral("<todo>"), kToday, kMonth, kYear);
        editor.Save();
        QCOMPARE(program.messages().texts(),
                 (QStringList{"Приоритет не задан.", "Отсутствует комментарий.",
                              "Дата выполнения задана не полностью.", "Дата выполнения уже прошла.",
                              "Поле не может совпадать со служебной строкой <todo>."}));
        QVERIFY(editor.window.isVisible());
        QVERIFY(program.Block(RecordKind::Task, 1).isEmpty());

        editor.Fill(1, QStringLiteral("отчёт"), kToday, kMonth, kYear);
        editor.Save();
        QVERIFY(!editor.window.isVisible());
        QVERIFY(program.main().isEnabled());
        QCOMPARE(program.LastLines(9), (QStringList{"<todo>", "1", "2.Средний", "отчёт", "21", "12",
                                                    "2026", "0", "</todo>"}));
        QCOMPARE(program.SavedLines(), program.database().lines());

        editor.window.OpenForNew();
        editor.Fill(0, QStringLiteral("февраль"), QStringLiteral("31"), QStringLiteral("02"),
                    QStringLiteral("2027"));
        editor.Save();
        QCOMPARE(program.LastLines(9), (QStringList{"<todo>", "2", "1.Высокий", "февраль", "31",
                                                    "02", "2027", "0", "</todo>"}));
        ReportView& list = program.main().tasksPage().view();
        QCOMPARE(list.Row(0).cells,
                 (QStringList{"1.Высокий", "Нет", "февраль", "31.02.2027", "2"}));
        QCOMPARE(list.RowCount(), 2);
    }

    void editingCorrectsTheStoredDateAndSavesAsNotDone() {
        RecordsProgram program;
        program.Add(RecordKind::Task, 5, {"3.Низкий", "старое", "31", "4", "2027", "1"});
        program.Add(RecordKind::Task, 6, {"9.Прочее", "скрытое", "1", "1", "2027", "0"});
        ReportView& list = program.main().tasksPage().view();
        QCOMPARE(list.RowCount(), 1);

        TaskEditor editor(program);
        editor.window.OpenForNew();
        editor.priority.setCurrentIndex(0);
        editor.Cancel();
        program.Add(RecordKind::Task, 7, {"3.Низкий", "второе", "1", "1", "2027", "0"});
        list.SelectRow(1);
        QCOMPARE(list.Row(1).key, QStringLiteral("5"));
        PageButton(program.main(), QStringLiteral("ToolButton37")).trigger();
        QVERIFY(editor.window.isVisible());
        QCOMPARE(editor.edit.text(), QStringLiteral("1"));
        QCOMPARE(editor.number.text(), QStringLiteral("5"));
        QCOMPARE(editor.priority.currentIndex(), 2);
        QCOMPARE(editor.comm.text(), QStringLiteral("старое"));
        QCOMPARE(editor.fd.text(), QStringLiteral("30"));
        editor.Save();

        QVERIFY(program.Block(RecordKind::Task, 5).isEmpty());
        QCOMPARE(program.LastLines(9), (QStringList{"<todo>", "1", "3.Низкий", "старое", "30", "4",
                                                    "2027", "0", "</todo>"}));
        QCOMPARE(program.Block(RecordKind::Task, 6).size(), 9);
        QCOMPARE(Column(list, 4), (QStringList{"7", "1"}));
    }

    void closingClearsAllButThePriority() {
        RecordsProgram program;
        program.Add(RecordKind::Task, 5, {"2.Средний", "к", "1", "1", "2030", "0"});
        TaskEditor editor(program);
        for (const bool cancel : {true, false}) {
            editor.window.OpenTaskEditor(5);
            if (cancel) {
                editor.Cancel();
            } else {
                editor.window.close();
            }
            QVERIFY(program.main().isEnabled());
            QCOMPARE(editor.edit.text(), QStringLiteral("0"));
            QVERIFY(editor.comm.text().isEmpty() && editor.fd.text().isEmpty() &&
                    editor.fm.text().isEmpty() && editor.fy.text().isEmpty() &&
                    editor.number.text().isEmpty());
            QCOMPARE(editor.priority.currentIndex(), 1);
        }
        editor.window.OpenTaskEditor(99);
        QVERIFY(!editor.window.isVisible());
    }

    void doneFlagSwitchesByDoubleClickAndMenu() {
        RecordsProgram program;
        program.Add(RecordKind::Task, 1, {"1.Высокий", "первое", "1", "1", "2030", "1"});
        program.Add(RecordKind::Task, 2, {"1.Высокий", "второе", "1", "1", "2030", "0"});
        program.Add(RecordKind::Task, 3, {"2.Средний", "третье", "1", "1", "2030", "0"});
        ReportView& list = program.main().tasksPage().view();
        QCOMPARE(Column(list, 4), (QStringList{"2", "3", "1"}));

        program.main().show();
        program.main().ShowPage(TForm1::kTasksPage);
        DoubleClickRow(list, 2);
        QCOMPARE(Column(list, 4), (QStringList{"1", "2", "3"}));
        QCOMPARE(Column(list, 1), (QStringList{"Нет", "Нет", "Нет"}));
        QCOMPARE(program.SavedLines(), program.database().lines());

        QAction& toggle = ListCommand(list, QStringLiteral("Поменять значение"));
        QCOMPARE(toggle.shortcut(), QKeySequence(Qt::CTRL | Qt::Key_S));
        list.SelectRow(2);
        toggle.trigger();
        QCOMPARE(Column(list, 4), (QStringList{"1", "2", "3"}));
        QCOMPARE(Column(list, 1), (QStringList{"Нет", "Нет", "Да"}));
        QVERIFY(program.messages().boxes().empty());
    }

    void commandsWithoutASelectedRowSayNoTaskIsChosen() {
        RecordsProgram program;
        program.Add(RecordKind::Task, 1, {"1.Высокий", "к", "1", "1", "2030", "0"});
        ReportView& list = program.main().tasksPage().view();
        PageButton(program.main(), QStringLiteral("ToolButton37")).trigger();
        PageButton(program.main(), QStringLiteral("ToolButton38")).trigger();
        ListCommand(list, QStringLiteral("Поменять значение")).trigger();
        QCOMPARE(program.messages().texts(),
                 QStringList(3, QStringLiteral("Ни одна задача не выбрана.")));
        QCOMPARE(program.Block(RecordKind::Task, 1).value(7), QStringLiteral("0"));

        list.SelectRow(0);
        program.messages().AnswerNext(true);
        ListCommand(list, QStringLiteral("Удалить")).trigger();
        QCOMPARE(program.messages().boxes().back().caption, QStringLiteral("Удаление"));
        QCOMPARE(program.messages().boxes().back().text,
                 QStringLiteral("Вы уверены, что хотите удалить задачу?"));
        QVERIFY(program.Block(RecordKind::Task, 1).isEmpty());
        QCOMPARE(list.RowCount(), 0);
    }
};

QTEST_MAIN(TasksTest)
#include "tasks_test.moc"
