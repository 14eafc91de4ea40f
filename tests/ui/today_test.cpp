/*
 * Drives the window that lists the calendar entries and tasks of a chosen day, and checks what it
 * shows. Records go straight into the test database through AddRecord; the filter then runs on
 * opening the window, on a calendar click or on Button2, and the tests read the results back by
 * column from MView: kind, text and record number. Adding a record does not refresh the list, so a
 * test adds its records first or filters again. Filter settings stay in the window from one
 * showing to the next, whereas the viewed day goes back to today.
 */
#include "overviews/today.h"
#include "app/main_form.h"
#include "support/locale.h"
#include "support/program_fixture.h"
#include "support/test_environment.h"
#include "widgets/report_view.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QtTest>

using namespace plendra;
using namespace plendra::test;

namespace {

// The lines of a calendar entry after its number: a one-off entry of 1.1.2020 with the given
// text, category, place and times, whose next-signal date is day.month.year.
QStringList Entry(const QString& text, const QString& day, const QString& month,
                  const QString& year, const QString& category = {}, const QString& place = {},
                  const QString& repeat = QStringLiteral("n")) {
    // The entry's own date comes first and the next-signal date last, and the two differ. An entry
    // found on 21.12.2026 was therefore matched by its last three fields and not by 1.1.2020.
    return {"1",  "1",    "2020", category, place, text, "10",  "00", "11",
            "00", repeat, "",     "",       "0",   day,  month, year};
}

QStringList Task(const QString& comment, const QString& day, const QString& month,
                 const QString& year) {
    // Callers pass day and month without leading zeros: "5", "3", "2027" is the task that the
    // click on 05.03.2027 has to find.
    return {"2.Средний", comment, day, month, year, "0"};
}

}  // namespace

class TodayTest : public LoggedInTest {
    Q_OBJECT

    TForm14& Window() { return Program().Windows().Today(); }
    ReportView& Results() { return Control<ReportView>(Window(), QStringLiteral("MView")); }
    QString Text(const char* name) {
        return Control<QLabel>(Window(), QString::fromLatin1(name)).text();
    }
    void FilterAll() { Control<QPushButton>(Window(), QStringLiteral("Button2")).click(); }
    // setSelectedDate moves the selection but does not send clicked, which Qt sends for a mouse
    // click. The signal is therefore sent by hand, after the selection, so that the window's
    // handler finds both in agreement.
    void ClickCalendar(const QDate& date) {
        auto& calendar = Control<QCalendarWidget>(Window(), QStringLiteral("TodayCalendar"));
        calendar.setSelectedDate(date);
        emit calendar.clicked(date);
    }

  private slots:
    // The calendar shows Russian names and weeks from Monday even where the system speaks
    // another language, as the calendar page's does.
    void calendarShowsRussianWhateverTheSystemLanguage() {
        // The English default has to be in place before the window is built, so that a Russian
        // calendar can come from the window's own settings and not from the default locale.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        TForm14 made(Main());
        // Called before the first check, because a failing QCOMPARE leaves the function at once
        // and would skip it, leaving the English default to the tests that follow.
        PinRussianLocale();
        const auto& calendar = Control<QCalendarWidget>(made, QStringLiteral("TodayCalendar"));
        QCOMPARE(calendar.locale().language(), QLocale::Russian);
        QCOMPARE(calendar.firstDayOfWeek(), Qt::Monday);
    }

    // Viewed on 21.12.2026, entry 5 matches by its day and task 6, due on the 20th, still shows as
    // overdue, while task 7, due on 5.3.2027, does not show yet.
    void showingFiltersForTodayAndAClickForTheDayClicked() {
        // The fixture's clock stands at 21.12.2026.
        Program().AddRecord(RecordKind::Calendar, 5, Entry("Встреча", "21", "12", "2026"));
        Program().AddRecord(RecordKind::Task, 6, Task("Отчёт", "20", "12", "2026"));
        Program().AddRecord(RecordKind::Task, 7, Task("Позже", "5", "3", "2027"));

        Window().OpenWindow();
        QVERIFY(Window().isVisible());
        // Opening the window must not lock the main window.
        QVERIFY(Main().isEnabled());
        QCOMPARE(Text("DateToShow"), QStringLiteral("21.12.2026"));
        QCOMPARE(Text("Day") + "|" + Text("Mon") + "|" + Text("Year"),
                 QStringLiteral("21|12|2026"));
        // Day, Mon and Year hold the parts of the viewed date without being seen. The window
        // itself is visible here, so the label must be hidden on its own account.
        QVERIFY(!Control<QLabel>(Window(), QStringLiteral("Day")).isVisible());
        QCOMPARE(Column(Results(), 0), QStringList({"Календарь", "Задача"}));
        QCOMPARE(Column(Results(), 1), QStringList({"Встреча", "Отчёт"}));
        QCOMPARE(Column(Results(), 2), QStringList({"5", "6"}));

        // A later record shows from the next showing, or at "Фильтровать все".
        Program().AddRecord(RecordKind::Task, 8, Task("Новое", "21", "12", "2026"));
        // Still the old list: the new record is in the database, but no filter has run since.
        QCOMPARE(Column(Results(), 2), QStringList({"5", "6"}));
        FilterAll();
        QCOMPARE(Column(Results(), 2), QStringList({"5", "6", "8"}));

        // A click on a day takes it as the viewed day and filters at once.
        ClickCalendar(QDate(2027, 3, 5));
        QCOMPARE(Text("DateToShow"), QStringLiteral("05.03.2027"));
        QCOMPARE(Text("Day") + "|" + Text("Mon") + "|" + Text("Year"),
                 QStringLiteral("05|03|2027"));
        // Tasks due up to the viewed day stay in the list, so 6, 7 and 8 all show on 05.03.2027.
        // Entry 5 does not repeat and belongs to 21.12.2026, so it drops out.
        QCOMPARE(Column(Results(), 2), QStringList({"6", "7", "8"}));

        // Showing again makes today the viewed day and filters for it.
        Window().hide();
        Window().OpenWindow();
        QCOMPARE(Text("DateToShow"), QStringLiteral("21.12.2026"));
        // Task 7 is in the future again and disappears, and entry 5 comes back.
        QCOMPARE(Column(Results(), 2), QStringList({"5", "6", "8"}));
    }

    // The day and month chosen are both at most 12. If they were swapped on the way through text,
    // the result would be the valid date 11.07.2026, and the comparison would catch it.
    void theClickedDateIsReadTheSameWayInEveryLocale() {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        Window().OpenWindow();
        ClickCalendar(QDate(2026, 11, 7));
        PinRussianLocale();
        QCOMPARE(Text("DateToShow"), QStringLiteral("07.11.2026"));
        QCOMPARE(Text("Day") + "|" + Text("Mon") + "|" + Text("Year"),
                 QStringLiteral("07|11|2026"));
    }

    // Both entries fall on the viewed day and differ in category and in place, so the one that
    // remains shows which filter was at work.
    void categoryAndPlaceListsComeFromTheDatabase() {
        Program().AddRecord(RecordKind::Calendar, 5,
                            Entry("Звонок Ивану", "21", "12", "2026", "Звонок", "Дом"));
        Program().AddRecord(RecordKind::Calendar, 6,
                            Entry("Планёрка", "21", "12", "2026", "Встреча", "Офис"));
        Window().OpenWindow();
        auto& categories = Control<QComboBox>(Window(), QStringLiteral("CalCateg"));
        auto& places = Control<QComboBox>(Window(), QStringLiteral("CalPlace"));
        // The lists of the template database, as the categories and places blocks hold them.
        QCOMPARE(categories.count(), 4);
        QCOMPARE(categories.itemText(0), QStringLiteral("Встреча"));
        QCOMPARE(places.count(), 3);
        QCOMPARE(places.itemText(2), QStringLiteral("Офис"));

        Control<QCheckBox>(Window(), QStringLiteral("CategAgree")).setChecked(true);
        categories.setCurrentIndex(categories.findText(QStringLiteral("Звонок")));
        FilterAll();
        QCOMPARE(Column(Results(), 2), QStringList({"5"}));

        // The category filter goes off before the place filter is tried, so that the place alone
        // decides.
        Control<QCheckBox>(Window(), QStringLiteral("CategAgree")).setChecked(false);
        Control<QCheckBox>(Window(), QStringLiteral("PlaceAgree")).setChecked(true);
        places.setCurrentIndex(places.findText(QStringLiteral("Офис")));
        FilterAll();
        QCOMPARE(Column(Results(), 2), QStringList({"6"}));

        // A typed repeat text that names no rule keeps no entry.
        Control<QCheckBox>(Window(), QStringLiteral("PlaceAgree")).setChecked(false);
        Control<QCheckBox>(Window(), QStringLiteral("RepeatAgree")).setChecked(true);
        auto& repeat = Control<QComboBox>(Window(), QStringLiteral("CalRepeat"));
        // The preset text means no repeat, and both entries carry "n", so ticking the box with it
        // removes neither.
        QCOMPARE(repeat.currentText(), QStringLiteral("Без повтора"));
        FilterAll();
        QCOMPARE(Column(Results(), 2), QStringList({"5", "6"}));
        repeat.setEditText(QStringLiteral("Каждый день"));
        FilterAll();
        QCOMPARE(Results().RowCount(), 0);
    }

    void hourRangeInputAndErrors() {
        Program().AddRecord(RecordKind::Calendar, 5, Entry("Встреча", "21", "12", "2026"));
        Window().OpenWindow();
        auto& from = Control<QLineEdit>(Window(), QStringLiteral("FrH"));
        auto& to = Control<QLineEdit>(Window(), QStringLiteral("ToH"));
        // The letters are dropped, and the digits 2 and 5 end as 24, not 25. A further digit
        // leaves the full field as it is.
        Type(from, QStringLiteral("a2x5"));
        QCOMPARE(from.text(), QStringLiteral("24"));
        Type(from, QStringLiteral("1"));
        QCOMPARE(from.text(), QStringLiteral("24"));

        // With the range box not ticked, the 24 in FrH hides nothing.
        FilterAll();
        QCOMPARE(Results().RowCount(), 1);
        // Equal hours are refused even while the range box is not ticked; the list is emptied.
        from.setText(QStringLiteral("10"));
        to.setText(QStringLiteral("10"));
        FilterAll();
        const QString rangeError =
            "Ошибка промежутка времени: час начала больше или совпадает с часом окончания.";
        QCOMPARE(Messages().Texts(), QStringList{rangeError});
        QCOMPARE(Results().RowCount(), 0);
        // The filters keep their state: the next showing filters with them, and says so.
        Messages().Clear();
        Window().hide();
        Window().OpenWindow();
        QCOMPARE(Messages().Texts(), QStringList{rangeError});
        QCOMPARE(Results().RowCount(), 0);

        Messages().Clear();
        // One empty field is enough for the message: FrH still holds 10.
        to.clear();
        Control<QCheckBox>(Window(), QStringLiteral("TimeChkBox")).setChecked(true);
        FilterAll();
        QCOMPARE(Messages().Texts(), QStringList({"Поля промежутка времени не заполнены."}));

        Messages().Clear();
        from.setText(QStringLiteral("12"));
        to.setText(QStringLiteral("14"));
        FilterAll();
        QVERIFY(Messages().Texts().isEmpty());
        QCOMPARE(Results().RowCount(), 0);  // 10:00-11:00 lies before 12 to 14
        // The range is now 9 to 14, and the entry from 10:00 to 11:00 lies inside it.
        from.setText(QStringLiteral("9"));
        FilterAll();
        QCOMPARE(Results().RowCount(), 1);
    }
};

// The class is declared in a .cpp file, so the .moc file included below has to supply the code
// that Q_OBJECT calls for; without it the program does not link.
PLENDRA_TEST_MAIN(TodayTest)
#include "today_test.moc"
