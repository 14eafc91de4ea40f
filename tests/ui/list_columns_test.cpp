/*
 * Fills the database with typical records and measures whether the lists' columns are wide enough
 * to show them whole. The test runs once per list, with the list's name and its page supplied by
 * the data function. Each run adds the full set of records, shows the page and compares every
 * visible column with the width its cells and header ask for.
 */
#include "app/main_form.h"
#include "support/program_fixture.h"
#include "support/test_environment.h"
#include "widgets/report_view.h"

#include <QHeaderView>
#include <QtTest>

using namespace plendra;
using namespace plendra::test;

namespace {

// A contact block's fields with everything a list shows; mainField is the line offset the
// "Основное поле" column shows.
QStringList Contact(const QString& mainField, const QString& surname, const QString& name,
                    const QString& telephone, const QString& email) {
    // A field's index is its line offset in the block less 2, for the tag and the number. So a
    // main field of "6" means index 4, the telephone, and "11" means index 9, the email.
    QStringList fields(23);
    fields[0] = mainField;
    fields[1] = surname;
    fields[2] = name;
    fields[4] = telephone;
    fields[9] = email;
    return fields;
}

// An entry on 23.12.2026 from 15:30 to 16:45 with a signal switched on for 14:55 that day; times
// with two digits in both parts take the most room.
QStringList CalendarFields(const QString& text, const QString& category, const QString& place,
                           const QString& repeat) {
    return {"23", "12",   "2026", category, place, text, "15", "30",  "16",
            "45", repeat, "14",   "55",     "1",   "23", "12", "2026"};
}

}  // namespace

// A new account's lists come with the template's column widths: every header and every value
// of a typical record must fit its column whole, not cut off with "…".
class ListColumnsTest : public LoggedInTest {
    Q_OBJECT

  private slots:
    void typicalRecordsFitTheirColumns_data() {
        QTest::addColumn<QString>("list");
        QTest::addColumn<int>("page");
        QTest::newRow("contacts") << QStringLiteral("ContactsView") << int(TForm1::kContactsPage);
        QTest::newRow("notes") << QStringLiteral("NoteShow") << int(TForm1::kNotesPage);
        QTest::newRow("calendar") << QStringLiteral("CalendarView") << int(TForm1::kCalendarPage);
        QTest::newRow("links") << QStringLiteral("LinkView") << int(TForm1::kLinksPage);
        QTest::newRow("tasks") << QStringLiteral("TodoView") << int(TForm1::kTasksPage);
    }

    void typicalRecordsFitTheirColumns() {
        QFETCH(QString, list);
        QFETCH(int, page);
        // Six-digit numbers make a number column, where a list shows one, hold a long value.
        int number = 100000;
        const auto add = [&](RecordKind kind, const QStringList& fields) {
            Program().AddRecord(kind, number++, fields);
        };
        // The two contacts point their main field at the telephone and at the email, so that
        // column has to fit both.
        add(RecordKind::Contact, Contact("6", "Константинова", "Александра", "+7 (905) 123-45-67",
                                         "a.konstantinova@example.org"));
        add(RecordKind::Contact,
            Contact("11", "Кузнецов", "Андрей", "+7 495 700-11-22", "a.konstantinova@example.org"));
        add(RecordKind::Note, {"1", "Подарки к Новому году: список", "хлеб"});
        add(RecordKind::Calendar,
            CalendarFields("День рождения Марии Волковой", "День рождения", "Поликлиника", "w"));
        add(RecordKind::Link,
            {"Расписание электричек", "http://", "trains.example.org/tver/moscow", "на неделю"});
        add(RecordKind::Task,
            {"2.Средний", "Сдать годовой отчёт в бухгалтерию", "24", "12", "2026", "0"});

        Main().resize(1100, 720);
        Main().show();
        Main().ShowPage(page);
        QVERIFY(QTest::qWaitForWindowExposed(&Main()));
        auto& view = Control<ReportView>(Main(), list);
        // Without rows the measurement would cover the headers alone and the test could pass for
        // no reason.
        QVERIFY(view.RowCount() > 0);
        // Gathers the columns that are too narrow, so one failure names them together with their
        // widths.
        QStringList cut;
        for (int column = 0; column < view.model()->columnCount(); ++column) {
            // A column of no width is one the design hides (the notes' number).
            if (view.isColumnHidden(column) || view.columnWidth(column) == 0) {
                continue;
            }
            // Called through the base class because Qt's derived views declare this method
            // protected; being virtual, it still runs the view's own version. The larger of the
            // cell and header hints counts.
            const int needed = qMax(static_cast<QAbstractItemView&>(view).sizeHintForColumn(column),
                                    view.horizontalHeader()->sectionSizeHint(column));
            if (view.columnWidth(column) < needed) {
                cut << QStringLiteral("%1: %2 px, needs %3 px")
                           .arg(view.model()->headerData(column, Qt::Horizontal).toString())
                           .arg(view.columnWidth(column))
                           .arg(needed);
            }
        }
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
    }
};

PLENDRA_TEST_MAIN(ListColumnsTest)
#include "list_columns_test.moc"
