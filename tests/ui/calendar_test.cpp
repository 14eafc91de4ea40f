/*
 * Drives the calendar as a logged-in user would, through the entry editor, the list and the
 * editors of categories and places, and checks the outcome in the widgets, in the database lines
 * in memory and in the saved file. EntryEditor gathers the editor's controls, Fields builds stored
 * entries for the tests to plant, and ListBlock reads a tagged list back. What counts as past or
 * as today follows from the fixture's fixed clock. The login test is a class of its own because it
 * must change the stored database before anyone logs in. The main function runs both classes and
 * adds up their failures.
 */
#include "app/main_form.h"
#include "calendar/calendar_page.h"
#include "calendar/editcateg.h"
#include "calendar/editplaces.h"
#include "calendar/newcalend.h"
#include "storage/user_database.h"
#include "support/program_fixture.h"
#include "support/test_environment.h"
#include "widgets/cp1251.h"
#include "widgets/path_conversion.h"
#include "widgets/report_view.h"

#include <QAction>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

using namespace plendra;
using namespace plendra::test;

namespace {

// Finds the editor's controls once, by object name, and keeps references to them. The program
// reuses one editor window for its openings, so the references stay good after a save or a cancel,
// but they must not outlive the fixture.
struct EntryEditor : EditorControls {
    explicit EntryEditor(ProgramFixture& program)
        : EditorControls(program.Windows().CalendarEditor()),
          form(program.Windows().CalendarEditor()),
          dd(Control<QLineEdit>(window, QStringLiteral("DD"))),
          dm(Control<QLineEdit>(window, QStringLiteral("DM"))),
          dy(Control<QLineEdit>(window, QStringLiteral("DY"))),
          categ(Control<QComboBox>(window, QStringLiteral("Categ"))),
          text(Control<QLineEdit>(window, QStringLiteral("Text"))),
          place(Control<QComboBox>(window, QStringLiteral("Place"))),
          tsh(Control<QLineEdit>(window, QStringLiteral("TSH"))),
          tsm(Control<QLineEdit>(window, QStringLiteral("TSM"))),
          teh(Control<QLineEdit>(window, QStringLiteral("TEH"))),
          tem(Control<QLineEdit>(window, QStringLiteral("TEM"))),
          sigH(Control<QLineEdit>(window, QStringLiteral("SigH"))),
          sigM(Control<QLineEdit>(window, QStringLiteral("SigM"))),
          onsig(Control<QCheckBox>(window, QStringLiteral("Onsig"))),
          nomer(Control<QLineEdit>(window, QStringLiteral("nomer"))) {}

    void Date(const QString& day, const QString& month, const QString& year) {
        // The month is emptied first because the editor cuts the day to the month it sees: with an
        // old "02" still standing there, a new day of 31 could become 28 or 29 before the new
        // month arrives.
        dm.clear();
        dd.setText(day);
        dm.setText(month);
        dy.setText(year);
    }
    void Times(const QString& startHour, const QString& startMinute, const QString& endHour,
               const QString& endMinute) {
        tsh.setText(startHour);
        tsm.setText(startMinute);
        teh.setText(endHour);
        tem.setText(endMinute);
    }
    // Takes the object name of a radio button, such as "RepWeek" for the weekly repeat, which is
    // stored as "w".
    void Repeat(const char* button) {
        Control<QRadioButton>(window, QString::fromLatin1(button)).setChecked(true);
    }

    // The same window as the base's reference, but with its own type, so that tests can call
    // OpenForNew on it.
    TForm5& form;
    QLineEdit& dd;
    QLineEdit& dm;
    QLineEdit& dy;
    QComboBox& categ;
    QLineEdit& text;
    QComboBox& place;
    QLineEdit& tsh;
    QLineEdit& tsm;
    QLineEdit& teh;
    QLineEdit& tem;
    QLineEdit& sigH;
    QLineEdit& sigM;
    QCheckBox& onsig;
    // Shows the number of the stored entry being edited, such as 7. Whether the editor holds a new
    // entry or a stored one is read from the base's edit field, "0" or "1".
    QLineEdit& nomer;
};

// The fields of an entry block from the day to the next-signal year (offsets 2 to 18).
QStringList Fields(const QString& day, const QString& month, const QString& year,
                   const QString& text, const QStringList& times, const QString& repeat = "n",
                   const QStringList& signal = {"", "", "0"}) {
    // The offsets hold only if times has four values and signal three: the text lands at 7, the
    // times at 8 to 11, the repeat letter at 12, the signal hour, minute and switch at 13 to 15.
    // The entry's own date is repeated as the next signal date at 16 to 18. With the two tag lines
    // and the number, a block is 20 lines long.
    return QStringList{day, month, year, "", "", text} + times + QStringList{repeat} + signal +
           QStringList{day, month, year};
}

// Returns the lines between two tag lines, without the tags. The opening line must be in the
// database, since the search result is stepped past without a test.
QStringList ListBlock(ProgramFixture& program, const QString& open, const QString& close) {
    QStringList names;
    // A single copy is kept, so that both iterators below belong to the same container.
    const Lines lines = program.Main().Database().Lines().Copy();
    auto line = std::find(lines.begin(), lines.end(), ToCp1251(open));
    // The first step skips the opening tag; with the closing tag right behind it the loop does not
    // run and the result is empty.
    for (++line; line != lines.end() && *line != ToCp1251(close); ++line) {
        names << FromCp1251(*line);
    }
    return names;
}

// The fixture's clock stands at 21.12.2026 10:00.

}  // namespace

class CalendarTest : public LoggedInTest {
    Q_OBJECT

    CalendarPage& Page() { return Main().CalendarPage(); }
    ReportView& List() { return Page().ViewWithRows(); }

    // Looks the row up by its key, the record number, because the position depends on the sort
    // order. An entry saved from the editor gets a new number, so an old one no longer finds it.
    void SelectEntry(RecordNumber number) {
        for (int row = 0; row < List().RowCount(); ++row) {
            if (List().Row(row).key == QString::number(number)) {
                List().SelectRow(row);
                return;
            }
        }
        // QFAIL returns from this helper only; the calling test is marked as failed but runs on.
        QFAIL("entry not listed");
    }

  private slots:

    // One editor session from the menu command to the saved block: the prefilled values, the
    // corrections made while typing, a refused save and then an accepted one.
    void newEntryFromTheMenuStartsNowAndIsSaved() {
        EntryEditor editor(Program());
        QAction& item = Control<QAction>(Main(), QStringLiteral("NewCalendarEntry"));
        QCOMPARE(item.shortcut(), QKeySequence(QStringLiteral("Ctrl+Alt+N")));
        item.trigger();
        QVERIFY(editor.window.isVisible());
        // The main window is locked while the editor is open and must be free again once it
        // closes.
        QVERIFY(!Main().isEnabled());
        QCOMPARE(editor.window.windowTitle(),
                 QStringLiteral("Новая запись календаря/редактировать запись календаря"));
        QCOMPARE(editor.edit.text(), QStringLiteral("0"));
        // The start and end times are both taken from the clock, 10:00, and written without
        // padding, so the minute is "0" and not "00".
        QCOMPARE((QStringList{editor.tsh.text(), editor.tsm.text(), editor.teh.text(),
                              editor.tem.text()}),
                 (QStringList{"10", "0", "10", "0"}));
        QCOMPARE(editor.categ.count(), 4);
        QCOMPARE(editor.categ.currentIndex(), -1);
        QCOMPARE(editor.place.count(), 3);
        QVERIFY(Control<QRadioButton>(editor.window, QStringLiteral("RepNo")).isChecked());

        // Typed corrections; only digits are taken.
        Type(editor.dd, QStringLiteral("3x5"));
        // The x is dropped, which leaves 35, and that is cut to 31, the longest a month can be.
        QCOMPARE(editor.dd.text(), QStringLiteral("31"));
        Type(editor.dm, QStringLiteral("4"));
        QCOMPARE(editor.dd.text(), QStringLiteral("30"));
        editor.dm.clear();
        Type(editor.dm, QStringLiteral("02"));
        // With no year entered, February is allowed its 29 days; the year 2027 typed next is no
        // leap year and takes the day down to 28.
        QCOMPARE(editor.dd.text(), QStringLiteral("29"));
        Type(editor.dy, QStringLiteral("2027"));
        QCOMPARE(editor.dd.text(), QStringLiteral("28"));
        // Leaves the date without a year, so that the save below is refused.
        editor.dy.clear();
        Type(editor.sigH, QStringLiteral("27"));
        QCOMPARE(editor.sigH.text(), QStringLiteral("23"));

        editor.Save();
        QCOMPARE(Messages().Texts(), QStringList{"Дата введена не полностью."});
        // A date long past with the times left as they are is accepted: the times come first.
        editor.Date("1", "1", "2020");
        editor.text.setText(QStringLiteral("Встреча с Иваном"));
        // The third category is chosen by position, but the entry stores its text, "Звонок".
        editor.categ.setCurrentIndex(2);
        // The hour corrected to 23 above would otherwise be stored as a signal time; the block
        // expected below has none.
        editor.sigH.clear();
        // 1.1.2020 is a Wednesday and the clock's day, 21.12.2026, a Monday, so the next signal
        // falls two days later, on 23.12.2026.
        editor.Repeat("RepWeek");
        editor.Save();
        // Still the one message from the refused save; the second save added none.
        QCOMPARE(Messages().Texts().size(), 1);
        QVERIFY(!editor.window.isVisible());
        QVERIFY(Main().isEnabled());
        // Weekly from a Wednesday long past: its next signal is the first Wednesday from today.
        QCOMPARE(
            Program().LastLines(20),
            (QStringList{
                "<calendar>", "1",  "1",    "1",          "2020", "Звонок", "", "Встреча с Иваном",
                "10",         "0",  "10",   "0",          "w",    "",       "", "0",
                "23",         "12", "2026", "</calendar>"}));
        // A save must reach the file at once, so the lines read back from it have to equal those
        // in memory.
        QCOMPARE(SavedDatabase(), Main().Database().Lines());
        QCOMPARE(Column(List(), 0), QStringList{"1.1.2020"});
        QCOMPARE(Column(List(), 6), QStringList{"Еженедельный"});
        // Closing emptied the editor.
        QVERIFY(editor.text.text().isEmpty());
        QVERIFY(editor.dd.text().isEmpty());
    }

    void withoutTimesTheDateAndSignalAreChecked() {
        EntryEditor editor(Program());
        editor.form.OpenForNew();
        // In the test above the times stay filled in and a date in 2020 is accepted. Here the
        // start hour is emptied, and the date itself is then checked.
        editor.tsh.clear();
        editor.text.setText(QStringLiteral("Звонок"));
        editor.Date("20", "12", "2026");
        editor.Save();
        editor.Date("21", "12", "2026");
        // Today passes as a date, but a signal at 10:00 is refused because the clock stands at
        // exactly 10:00. One minute later, set below, is accepted.
        editor.sigH.setText(QStringLiteral("10"));
        editor.sigM.setText(QStringLiteral("0"));
        editor.Save();
        QCOMPARE(Messages().Texts(),
                 (QStringList{"Дата записи уже прошла.", "Время сигнала уже прошло."}));
        QVERIFY(editor.window.isVisible());
        editor.sigM.setText(QStringLiteral("1"));
        editor.onsig.setChecked(true);
        editor.Save();
        QVERIFY(!editor.window.isVisible());
        // The last eight lines of the block, from the repeat letter to the closing tag; the third
        // is the signal switch set above.
        QCOMPARE(Program().LastLines(8),
                 (QStringList{"n", "10", "1", "1", "21", "12", "2026", "</calendar>"}));
    }

    void overlapQuestionYesOpensTheOtherEntry() {
        // The stored entry runs from 10:00 to 11:00 on the day after the clock's, so a later
        // overlap with it has nothing to do with past dates.
        Program().AddRecord(RecordKind::Calendar, 5,
                            Fields("22", "12", "2026", "Обед", {"10", "00", "11", "00"}));
        EntryEditor editor(Program());

        // No: the new entry is saved and the editor closes.
        editor.form.OpenForNew();
        editor.Date("22", "12", "2026");
        editor.text.setText(QStringLiteral("Звонок"));
        editor.Times("10", "30", "11", "30");
        editor.Save();
        // No answer was prepared for this question, and the fixture then gives No. The new entry,
        // 10:30 to 11:30, shares half an hour with the stored one.
        QCOMPARE(Messages().Boxes().size(), size_t(1));
        QCOMPARE(Messages().Boxes().back().caption, QStringLiteral("Предупреждение"));
        QCOMPARE(Messages().Boxes().back().text,
                 QStringLiteral("Время окончания/начала новой записи накладывается на время "
                                "начала/окончания другой. Новая запись будет сохранена. "
                                "Отредактировать ранее записанную?"));
        QVERIFY(!editor.window.isVisible());
        // Saved entries draw their numbers from a counter that AddRecord did not move, so this one
        // gets 1 although 5 is taken. The next two saves get 2 and 3.
        QCOMPARE(Program().RecordBlock(RecordKind::Calendar, 1).value(7), QStringLiteral("Звонок"));

        // Yes: the editor stays open on the other entry.
        Messages().AnswerNext(true);
        editor.form.OpenForNew();
        editor.Date("22", "12", "2026");
        editor.text.setText(QStringLiteral("Совещание"));
        editor.Times("9", "00", "12", "00");
        editor.Save();
        QCOMPARE(Messages().Boxes().size(), size_t(2));
        // The new entry is stored whichever answer is given; Yes only decides what the editor
        // shows next.
        QCOMPARE(Program().RecordBlock(RecordKind::Calendar, 2).value(7),
                 QStringLiteral("Совещание"));
        QVERIFY(editor.window.isVisible());
        QVERIFY(!Main().isEnabled());
        QCOMPARE(editor.edit.text(), QStringLiteral("1"));
        // The last pass that found one: 09-12 holds entry 1 (10:30-11:30) as well as entry 5;
        // both lie inside it, and the scan of that pass stops at the first, entry 5.
        QCOMPARE(editor.nomer.text(), QStringLiteral("5"));
        QCOMPARE(editor.text.text(), QStringLiteral("Обед"));
        QCOMPARE((QStringList{editor.tsh.text(), editor.tsm.text(), editor.teh.text(),
                              editor.tem.text()}),
                 (QStringList{"10", "00", "11", "00"}));
        // Saving it now replaces entry 5.
        editor.Times("13", "00", "14", "00");
        // The new time, 13:00 to 14:00, is clear of entry 1 (10:30 to 11:30) and entry 2 (9:00 to
        // 12:00), so no third question comes up, as the last check confirms.
        editor.Save();
        QVERIFY(!editor.window.isVisible());
        // Replacing means removing the old block and appending a new one at the end under the next
        // number, here 3.
        QVERIFY(Program().RecordBlock(RecordKind::Calendar, 5).isEmpty());
        QCOMPARE(Program().LastLines(20).value(1), QStringLiteral("3"));
        QCOMPARE(Program().LastLines(20).value(7), QStringLiteral("Обед"));
        QCOMPARE(Messages().Boxes().size(), size_t(2));
    }

    void placesListGainsATypedPlaceOnce() {
        EntryEditor editor(Program());
        // The first pass adds the typed place to the list; the second finds it there and must not
        // add it again.
        for (int save = 0; save < 2; ++save) {
            editor.form.OpenForNew();
            editor.Date("25", "12", "2026");
            editor.text.setText(QStringLiteral("Ёлка"));
            editor.place.setEditText(QStringLiteral("Парк"));
            editor.Save();
            QVERIFY(!editor.window.isVisible());
        }
        // The three places a new user starts with keep their order, and the typed one goes to the
        // end.
        QCOMPARE(ListBlock(Program(), "<places>", "</places>"),
                 (QStringList{"Дом", "Работа", "Офис", "Парк"}));
        QCOMPARE(SavedDatabase(), Main().Database().Lines());
        editor.form.OpenForNew();
        QCOMPARE(editor.place.count(), 4);
        // Opening for a new entry must not carry over the place typed for the last one.
        QVERIFY(editor.place.currentText().isEmpty());
        editor.Cancel();
    }

    void editingShowsTheStoredEntryAndGivesItANewNumber() {
        QStringList fields =
            Fields("31", "4", "2027", "Отпуск", {"", "", "", ""}, "y", {"8", "30", "1"});
        // The list starts at offset 2 of the block, so index 3 is the category at offset 5 and
        // index 4 the place at offset 6.
        fields[3] = QStringLiteral("Дело");
        fields[4] = QStringLiteral("Дача");
        // The stored date is 31 April, a day that does not exist, to show what the editor does
        // with it.
        Program().AddRecord(RecordKind::Calendar, 7, fields);
        EntryEditor editor(Program());
        SelectEntry(7);
        Control<QAction>(Main(), QStringLiteral("ToolButton23")).trigger();
        QVERIFY(editor.window.isVisible());
        QCOMPARE(editor.edit.text(), QStringLiteral("1"));
        QCOMPARE(editor.nomer.text(), QStringLiteral("7"));
        // The day is corrected for the month it is shown with.
        QCOMPARE(editor.dd.text(), QStringLiteral("30"));
        QCOMPARE(editor.categ.currentText(), QStringLiteral("Дело"));
        QCOMPARE(editor.place.currentText(), QStringLiteral("Дача"));
        // A stored entry without times stays without them; only a new entry is filled in from the
        // clock.
        QVERIFY(editor.tsh.text().isEmpty());
        QVERIFY(Control<QRadioButton>(editor.window, QStringLiteral("RepYear")).isChecked());
        QVERIFY(editor.onsig.isChecked());
        QCOMPARE(editor.sigM.text(), QStringLiteral("30"));
        editor.Save();
        QVERIFY(!editor.window.isVisible());
        QVERIFY(Program().RecordBlock(RecordKind::Calendar, 7).isEmpty());
        // Saving stores what the editor showed, so the day is now 30 in the entry's date and in
        // the next signal date alike. Block 7 is gone and its successor has number 1.
        QCOMPARE(Program().LastLines(20),
                 (QStringList{"<calendar>", "1", "30", "4", "2027", "Дело",       "Дача",
                              "Отпуск",     "",  "",   "",  "",     "y",          "8",
                              "30",         "1", "30", "4", "2027", "</calendar>"}));
    }

    // By entry date as numbers, not as text ("10.1.2006" after "5.1.2006"), then start time;
    // an entry without one comes first on its day.
    void listIsInDateOrderThenStartTime() {
        // The entries are added out of order, and number 6 writes its day and month with leading
        // zeros though it falls on the same day as 2, 3 and 4.
        const struct {
            RecordNumber number;
            const char* day;
            const char* month;
            const char* year;
            QStringList times;
        } entries[] = {
            {1, "10", "1", "2006", {"9", "0", "10", "0"}},
            {2, "5", "1", "2006", {"10", "30", "11", "0"}},
            {3, "5", "1", "2006", {"9", "15", "9", "45"}},
            {4, "5", "1", "2006", {"", "", "", ""}},
            {5, "1", "2", "2005", {"12", "0", "13", "0"}},
            {6, "05", "01", "2006", {"8", "0", "8", "30"}},
        };
        for (const auto& entry : entries) {
            Program().AddRecord(
                RecordKind::Calendar, entry.number,
                Fields(entry.day, entry.month, entry.year, QStringLiteral("Запись"), entry.times));
        }
        // On 5.1.2006 the order is 4 without a time, then 6 at 8:00, 3 at 9:15 and 2 at 10:30.
        // Compared as text, "10" would come before "8" and "9".
        QCOMPARE(Column(List(), 10), (QStringList{"5", "4", "6", "3", "2", "1"}));
        // Leading zeros play no part in the sorting but are shown as they were stored.
        QCOMPARE(Column(List(), 0).mid(0, 3), (QStringList{"1.2.2005", "5.1.2006", "05.01.2006"}));
    }

    void listCommandsSwitchAndAutoDelete() {
        Program().AddRecord(
            RecordKind::Calendar, 1,
            Fields("5", "1", "2027", "Позже", {"", "", "", ""}, "n", {"9", "0", "0"}));
        Program().AddRecord(RecordKind::Calendar, 2,
                            Fields("20", "12", "2026", "Вчера", {"", "", "", ""}));
        Program().AddRecord(RecordKind::Calendar, 3,
                            Fields("21", "12", "2026", "Сегодня", {"", "", "", ""}));
        Program().AddRecord(RecordKind::Calendar, 4,
                            Fields("10", "1", "2026", "Каждый день", {"", "", "", ""}, "d"));
        QCOMPARE(Column(List(), 0),
                 (QStringList{"10.1.2026", "20.12.2026", "21.12.2026", "5.1.2027"}));
        // With no times stored, only the colon between hour and minute is left.
        QCOMPARE(Column(List(), 4), (QStringList{":", ":", ":", ":"}));

        // The switch is saved at once; without a signal time it is refused.
        SelectEntry(1);
        ListCommand(List(), QStringLiteral("Сигнал вкл.\\откл.")).trigger();
        // Offset 15 is the signal switch, planted as "0". Entry 1 has a signal time, 9:00, so it
        // may be turned on.
        QCOMPARE(Program().RecordBlock(RecordKind::Calendar, 1).value(15), QStringLiteral("1"));
        QCOMPARE(SavedDatabase(), Main().Database().Lines());
        // Entry 1 has the latest date of the four, so its row is the last.
        QCOMPARE(Column(List(), 8).last(), QStringLiteral("on"));
        SelectEntry(3);
        ListCommand(List(), QStringLiteral("Сигнал вкл.\\откл.")).trigger();
        QCOMPARE(Messages().Texts().last(),
                 QStringLiteral("Статус не может быть изменен из-за отсутствия времени сигнала"));

        // Auto-delete keeps today's, the later and the repeating entry.
        Messages().AnswerNext(true);
        Control<QAction>(Main(), QStringLiteral("N80")).trigger();
        QCOMPARE(Messages().Boxes().back().caption, QStringLiteral("Автоудаление..."));
        QCOMPARE(Messages().Boxes().back().text, QStringLiteral("Удалить все прошедшие события?"));
        // Only entry 2, dated yesterday, is deleted. Entry 4 is older still, but it repeats daily,
        // so its first date does not make it past.
        QCOMPARE(Column(List(), 3), (QStringList{"Каждый день", "Сегодня", "Позже"}));
        QCOMPARE(SavedDatabase(), Main().Database().Lines());
    }

    void doubleClickOnTheMonthCalendarOpensANewEntryOnThatDay() {
        EntryEditor editor(Program());
        // Sends the signal that QCalendarWidget gives when a day is activated, instead of aiming a
        // real double click at a cell.
        emit Page().Calendar().activated(QDate(2027, 3, 5));
        QVERIFY(editor.window.isVisible());
        QCOMPARE(editor.edit.text(), QStringLiteral("0"));
        // A date taken from the calendar is filled in with two digits for day and month, unlike
        // the times taken from the clock.
        QCOMPARE((QStringList{editor.dd.text(), editor.dm.text(), editor.dy.text()}),
                 (QStringList{"05", "03", "2027"}));
        QVERIFY(QTest::qWaitForWindowActive(&editor.window));
        // With the date already filled in, the cursor belongs in the text field. Focus needs an
        // active window, hence the wait before it.
        QTRY_VERIFY(editor.text.hasFocus());
        editor.Cancel();
        QVERIFY(Main().isEnabled());
    }

    void listEditorsSaveAndCancel() {
        struct Case {
            QString objectName;
            QString button;
            QString caption;
            QString open;
            QString close;
        } cases[] = {
            {"Form7", "ToolButton33", "Редактирование категорий", "<categories>", "</categories>"},
            {"Form6", "ToolButton34", "Редактирование мест", "<places>", "</places>"}};
        // Runs parallel to the cases above, so both must keep the same order; the object name
        // compared in the loop catches a mix-up.
        QWidget* windows[] = {&Program().Windows().CategoriesEditor(),
                              &Program().Windows().PlacesEditor()};
        for (std::size_t which = 0; which < std::size(cases); ++which) {
            const Case& c = cases[which];
            QWidget& window = *windows[which];
            QCOMPARE(window.objectName(), c.objectName);
            auto& memo = Control<QPlainTextEdit>(window, QStringLiteral("Main"));
            // Kept to prove that closing without saving leaves the stored list as it was.
            const QStringList before = ListBlock(Program(), c.open, c.close);

            Control<QAction>(Main(), c.button).trigger();
            QVERIFY(window.isVisible());
            QVERIFY(!Main().isEnabled());
            QCOMPARE(window.windowTitle(), c.caption);
            QCOMPARE(memo.toPlainText(), before.join(u'\n'));
            memo.setPlainText(QStringLiteral("Изменено"));
            // The answer has to be ready before the click, because the question is asked while the
            // click is being handled.
            Messages().AnswerNext(true);  // "Закрыть без сохранения?"
            Control<QPushButton>(window, QStringLiteral("Button2")).click();
            QVERIFY(!window.isVisible());
            QVERIFY(Main().isEnabled());
            QCOMPARE(ListBlock(Program(), c.open, c.close), before);

            Control<QAction>(Main(), c.button).trigger();
            memo.setPlainText(QStringLiteral("Первое\n\nТретье\n"));
            Control<QPushButton>(window, QStringLiteral("Button1")).click();
            QVERIFY(!window.isVisible());
            // The empty line in the middle is kept as an entry of its own, while the line break at
            // the end adds none: three lines, not four.
            QCOMPARE(ListBlock(Program(), c.open, c.close), (QStringList{"Первое", "", "Третье"}));
            QCOMPARE(SavedDatabase(), Main().Database().Lines());

            // Emptied: the two tag lines stand next to each other.
            Control<QAction>(Main(), c.button).trigger();
            memo.clear();
            Control<QPushButton>(window, QStringLiteral("Button1")).click();
            QVERIFY(ListBlock(Program(), c.open, c.close).isEmpty());
            Control<QAction>(Main(), c.button).trigger();
            QVERIFY(memo.toPlainText().isEmpty());
            Control<QPushButton>(window, QStringLiteral("Button2")).click();
        }
        // The menu items open the same windows.
        Control<QAction>(Main(), QStringLiteral("N79")).trigger();
        QVERIFY(Program().Windows().PlacesEditor().isVisible());
        Control<QPushButton>(Program().Windows().PlacesEditor(), QStringLiteral("Button2")).click();
        Control<QAction>(Main(), QStringLiteral("N78")).trigger();
        QVERIFY(Program().Windows().CategoriesEditor().isVisible());
    }
};

// Logging in with a daily entry a year old: it moves to today with one save, and the list,
// filled before, still shows the old date.
class CalendarLoginTest : public QObject {
    Q_OBJECT
  private slots:
    // The entry is written straight into the user's stored database before the login, because the
    // move to today is part of logging in.
    void loginMovesAYearOldDailyEntryToToday() {
        ProgramFixture program;
        QVERIFY(program.CreateUser(QStringLiteral("Пётр"), QStringLiteral("секрет")));
        const std::filesystem::path base = FileSystemPath(program.folder.Path());
        DatabaseText text;
        QCOMPARE(
            LoadDatabase(text, ToCp1251(QStringLiteral("Пётр")), ToCp1251(QStringLiteral("секрет")),
                         base, ProgramFixture::kTestVerifierIterations)
                .outcome,
            LoadOutcome::Loaded);
        Lines fields;
        for (const QString& field :
             Fields("20", "12", "2025", "Зарядка", {"7", "0", "7", "30"}, "d")) {
            fields.push_back(ToCp1251(field));
        }
        AppendRecord(text, RecordKind::Calendar, 9, fields);
        // Until this save the entry exists only in the local text, and the login below reads the
        // stored database.
        QVERIFY(SaveDatabase(text, ToCp1251(QStringLiteral("Пётр")), base).Ok());

        QVERIFY(program.LogIn(QStringLiteral("Пётр"), QStringLiteral("секрет")));
        const QStringList block = [&] {
            QStringList lines;
            const Lines all = program.Main().Database().Lines().Copy();
            // The planted entry was appended last, so the last 20 lines are exactly its block.
            for (std::size_t line = all.size() - 20; line < all.size(); ++line) {
                lines << FromCp1251(all[line]);
            }
            return lines;
        }();
        // Only the next signal date moves to the clock's day; the entry's own date, compared next,
        // stays a year back.
        QCOMPARE(block.mid(16, 3), (QStringList{"21", "12", "2026"}));
        QCOMPARE(block.mid(2, 3), (QStringList{"20", "12", "2025"}));
        // The moved date must also be in the file, without any further command by the user.
        QCOMPARE(program.SavedDatabase(QStringLiteral("Пётр"), QStringLiteral("секрет")),
                 program.Main().Database().Lines());
        // The list shows the moved date at once.
        QCOMPARE(Column(program.Main().CalendarPage().ViewWithRows(), 9),
                 QStringList{"21.12.2026"});
    }
};

int main(int argc, char** argv) {
    // Called before the QApplication is built, so that what it sets up is in place when Qt starts.
    PinTestEnvironment();
    QApplication app(argc, argv);
    int failed = 0;
    {
        CalendarTest test;
        // Each run returns its number of failed tests, so the sum is zero, and the program
        // succeeds, only if both classes pass. The braces destroy one test object before the next
        // is made.
        failed += QTest::qExec(&test, argc, argv);
    }
    {
        CalendarLoginTest test;
        failed += QTest::qExec(&test, argc, argv);
    }
    return failed;
}

#include "calendar_test.moc"
