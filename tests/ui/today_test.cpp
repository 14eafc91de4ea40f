#include "overviews/today.h"
#include "app/main_form.h"
#include "support/locale.h"
#include "support/program_fixture.h"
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
    return {"1",  "1",    "2020", category, place, text, "10",  "00", "11",
            "00", repeat, "",     "",       "0",   day,  month, year};
}

QStringList Task(const QString& comment, const QString& day, const QString& month,
                 const QString& year) {
    return {"2.Средний", comment, day, month, year, "0"};
}

}  // namespace

class TodayTest : public LoggedInTest {
    Q_OBJECT

    TForm14& window() { return program().windows().today(); }
    ReportView& results() { return Control<ReportView>(window(), QStringLiteral("MView")); }
    QString Text(const char* name) {
        return Control<QLabel>(window(), QString::fromLatin1(name)).text();
    }
    void FilterAll() { Control<QPushButton>(window(), QStringLiteral("Button2")).click(); }
    void ClickCalendar(const QDate& date) {
        auto& calendar = Control<QCalendarWidget>(window(), QStringLiteral("TodayCalendar"));
        calendar.setSelectedDate(date);
        emit calendar.clicked(date);
    }

  private slots:
    void showingKeepsTheResultsUntilAClickOrFilterAll() {
        // The fixture's clock stands at 21.12.2026.
        program().AddRecord(RecordKind::Calendar, 5, Entry("Встреча", "21", "12", "2026"));
        program().AddRecord(RecordKind::Task, 6, Task("Отчёт", "20", "12", "2026"));
        program().AddRecord(RecordKind::Task, 7, Task("Позже", "5", "3", "2027"));

        window().OpenWindow();
        QVERIFY(window().isVisible());
        QVERIFY(main().isEnabled());
        QCOMPARE(Text("DateToShow"), QStringLiteral("21.12.2026"));
        QCOMPARE(Text("Day") + "|" + Text("Mon") + "|" + Text("Year"),
                 QStringLiteral("21|12|2026"));
        QVERIFY(!Control<QLabel>(window(), QStringLiteral("Day")).isVisible());
        QCOMPARE(results().RowCount(), 0);

        FilterAll();
        QCOMPARE(Column(results(), 0), QStringList({"Календарь", "Задача"}));
        QCOMPARE(Column(results(), 1), QStringList({"Встреча", "Отчёт"}));
        QCOMPARE(Column(results(), 2), QStringList({"5", "6"}));

        // A later record does not show by itself, nor on the next showing.
        program().AddRecord(RecordKind::Task, 8, Task("Новое", "21", "12", "2026"));
        window().hide();
        window().OpenWindow();
        QCOMPARE(Column(results(), 2), QStringList({"5", "6"}));
        FilterAll();
        QCOMPARE(Column(results(), 2), QStringList({"5", "6", "8"}));

        // A click on a day takes it as the viewed day and filters at once.
        ClickCalendar(QDate(2027, 3, 5));
        QCOMPARE(Text("DateToShow"), QStringLiteral("05.03.2027"));
        QCOMPARE(Text("Day") + "|" + Text("Mon") + "|" + Text("Year"),
                 QStringLiteral("05|03|2027"));
        QCOMPARE(Column(results(), 2), QStringList({"6", "7", "8"}));

        // Showing again makes today the viewed day but keeps the rows of 5.3.2027.
        window().hide();
        window().OpenWindow();
        QCOMPARE(Text("DateToShow"), QStringLiteral("21.12.2026"));
        QCOMPARE(Column(results(), 2), QStringList({"6", "7", "8"}));
    }

    void theClickedDateIsReadTheSameWayInEveryLocale() {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        window().OpenWindow();
        ClickCalendar(QDate(2026, 11, 7));
        PinRussianLocale();
        QCOMPARE(Text("DateToShow"), QStringLiteral("07.11.2026"));
        QCOMPARE(Text("Day") + "|" + Text("Mon") + "|" + Text("Year"),
                 QStringLiteral("07|11|2026"));
    }

    void categoryAndPlaceListsComeFromTheDatabase() {
        program().AddRecord(RecordKind::Calendar, 5,
                            Entry("Звонок Ивану", "21", "12", "2026", "Звонок", "Дом"));
        program().AddRecord(RecordKind::Calendar, 6,
                            Entry("Планёрка", "21", "12", "2026", "Встреча", "Офис"));
        window().OpenWindow();
        auto& categories = Control<QComboBox>(window(), QStringLiteral("CalCateg"));
        auto& places = Control<QComboBox>(window(), QStringLiteral("CalPlace"));
        // The lists of the template database, as the categories and places blocks hold them.
        QCOMPARE(categories.count(), 4);
        QCOMPARE(categories.itemText(0), QStringLiteral("Встреча"));
        QCOMPARE(places.count(), 3);
        QCOMPARE(places.itemText(2), QStringLiteral("Офис"));

        Control<QCheckBox>(window(), QStringLiteral("CategAgree")).setChecked(true);
        categories.setCurrentIndex(categories.findText(QStringLiteral("Звонок")));
        FilterAll();
        QCOMPARE(Column(results(), 2), QStringList({"5"}));

        Control<QCheckBox>(window(), QStringLiteral("CategAgree")).setChecked(false);
        Control<QCheckBox>(window(), QStringLiteral("PlaceAgree")).setChecked(true);
        places.setCurrentIndex(places.findText(QStringLiteral("Офис")));
        FilterAll();
        QCOMPARE(Column(results(), 2), QStringList({"6"}));

        // A typed repeat text that names no rule keeps no entry.
        Control<QCheckBox>(window(), QStringLiteral("PlaceAgree")).setChecked(false);
        Control<QCheckBox>(window(), QStringLiteral("RepeatAgree")).setChecked(true);
        auto& repeat = Control<QComboBox>(window(), QStringLiteral("CalRepeat"));
        QCOMPARE(repeat.currentText(), QStringLiteral("Без повтора"));
        FilterAll();
        QCOMPARE(Column(results(), 2), QStringList({"5", "6"}));
        repeat.setEditText(QStringLiteral("Каждый день"));
        FilterAll();
        QCOMPARE(results().RowCount(), 0);
    }

    void hourRangeInputAndErrors() {
        program().AddRecord(RecordKind::Calendar, 5, Entry("Встреча", "21", "12", "2026"));
        window().OpenWindow();
        auto& from = Control<QLineEdit>(window(), QStringLiteral("FrH"));
        auto& to = Control<QLineEdit>(window(), QStringLiteral("ToH"));
        QCOMPARE(from.maxLength(), 2);
        Type(from, QStringLiteral("a2x5"));
        QCOMPARE(from.text(), QStringLiteral("24"));

        FilterAll();
        QCOMPARE(results().RowCount(), 1);
        // Equal hours are refused even while the range box is not ticked; the list is emptied.
        from.setText(QStringLiteral("10"));
        to.setText(QStringLiteral("10"));
        FilterAll();
        QCOMPARE(messages().texts(),
                 QStringList({"Ошибка промежутка времени: час начала больше или совпадает с "
                              "часом окончания."}));
        QCOMPARE(results().RowCount(), 0);

        messages().clear();
        to.clear();
        Control<QCheckBox>(window(), QStringLiteral("TimeChkBox")).setChecked(true);
        FilterAll();
        QCOMPARE(messages().texts(), QStringList({"Поля промежутка времени не заполнены."}));

        messages().clear();
        from.setText(QStringLiteral("12"));
        to.setText(QStringLiteral("14"));
        FilterAll();
        QVERIFY(messages().texts().isEmpty());
        QCOMPARE(results().RowCount(), 0);  // 10:00-11:00 lies before 12 to 14
        from.setText(QStringLiteral("9"));
        FilterAll();
        QCOMPARE(results().RowCount(), 1);
    }
};

QTEST_MAIN(TodayTest)
#include "today_test.moc"
