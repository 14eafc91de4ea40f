#include "widgets/report_rows.h"
#include "storage/record_rows.h"
#include "support/locale.h"
#include "support/test_environment.h"
#include "widgets/cp1251.h"
#include "widgets/report_view.h"

#include <QCollator>
#include <QtTest>

#include <algorithm>

using namespace plendra;
using namespace plendra::test;

namespace {

// Texts whose order depends on the collation's finer levels: ё beside е, case, the other
// Cyrillic letters CP1251 holds, digits, punctuation, spaces, the empty text, and repeats
// whose original order must survive the sort; long texts that differ only at their end or
// only in case or ё, which their keys tell apart far from the start.
const QStringList kTexts{"Длинное название заметки",
                         "длинное название заметки",
                         "Длинное название заметки",
                         "Длинное название заметкё",
                         "Длинное название заметки 2",
                         "Длинное название заметк",
                         "Иванов Иван Иванович",
                         "Иванов Иван Иванович ",
                         "ёж",
                         "еж",
                         "Ёж",
                         "Еж",
                         "ежевика",
                         "Ёлка",
                         "елка",
                         "ель",
                         "Яна",
                         "яна",
                         "Анна",
                         "анна",
                         "Анна",
                         "Alice",
                         "alice",
                         "Zed",
                         "bob",
                         "Bob",
                         "10",
                         "9",
                         "1-й",
                         "1 й",
                         "",
                         " ",
                         "-",
                         "«Дом»",
                         "Дом",
                         "дом.",
                         "ДОМ",
                         "Щука",
                         "щ",
                         "Ъ",
                         "ъ",
                         "ь",
                         "ЫЫ",
                         "ы",
                         "№ 5",
                         "§",
                         "e",
                         "E",
                         "ё ж",
                         "ёж ",
                         "Иванов",
                         "иванов",
                         "Иванова",
                         "Иванов",
                         "€",
                         "Ў",
                         "ў",
                         "Ї",
                         "ї",
                         "Є",
                         "«"};

}  // namespace

class ReportRowsTest : public QObject {
    Q_OBJECT

  private slots:
    void cleanup() { PinRussianLocale(); }

    // The packed keys give the order QCollator gives, with equal texts in their first order;
    // each row's other cells and its key stay with it. A long list has its keys made on several
    // threads, in runs of rows: its texts are mixed so that equal ones lie in different runs.
    void sortsInTheOrderOfTheCollator_data() {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<int>("copies");
        QTest::newRow("ru_RU") << RussianLocale() << 1;
        QTest::newRow("en_US") << QLocale(QLocale::English, QLocale::UnitedStates) << 1;
        QTest::newRow("C") << QLocale::c() << 1;
        QTest::newRow("ru_RU, a long list") << RussianLocale() << 300;
    }
    void sortsInTheOrderOfTheCollator() {
        QFETCH(QLocale, locale);
        QFETCH(int, copies);
        QLocale::setDefault(locale);
        QStringList texts;
        for (int copy = 0; copy < copies; ++copy) {
            texts << kTexts;
        }
        // The same texts in a fixed mixed order (the step is prime to the count).
        QStringList mixed;
        for (qsizetype i = 0; i < texts.size(); ++i) {
            mixed << texts[(i * 7919) % texts.size()];
        }
        RecordRows rows;
        for (qsizetype i = 0; i < mixed.size(); ++i) {
            const std::string number = std::to_string(i);
            rows.Add({ToCp1251(mixed[i]), "x" + number}, number);
        }
        ReportTable table = ReportRows(rows);
        SortByFirstColumn(table);

        std::vector<qsizetype> expected(std::size_t(mixed.size()));
        std::iota(expected.begin(), expected.end(), qsizetype(0));
        const QCollator collator;
        std::stable_sort(expected.begin(), expected.end(), [&](qsizetype a, qsizetype b) {
            return collator.compare(mixed[a], mixed[b]) < 0;
        });
        QCOMPARE(table.RowCount(), int(mixed.size()));
        for (int row = 0; row < table.RowCount(); ++row) {
            const QString number = QString::number(expected[std::size_t(row)]);
            QCOMPARE(table.Key(row).toString(), number);
            QCOMPARE(table.Row(row).cells,
                     (QStringList{mixed[expected[std::size_t(row)]], "x" + number, number}));
        }

        // The rows the other windows give as Unicode sort the same way.
        std::vector<ReportRow> given;
        for (qsizetype i = 0; i < mixed.size(); ++i) {
            given.push_back({{mixed[i]}, QString::number(i)});
        }
        SortByFirstColumn(given);
        for (std::size_t row = 0; row < given.size(); ++row) {
            QCOMPARE(given[row].key, QString::number(expected[row]));
        }
    }

    // Every byte of a stored cell reads as the CP1251 decoder reads it, cells of any length
    // (empty ones too) keep their bounds, and a row's key is its record number.
    void decodesEveryByteAsStored() {
        std::string all;
        for (int byte = 1; byte < 256; ++byte) {
            all += char(byte);
        }
        RecordRows rows;
        rows.Add({all, "", "\xC0\xE1\xE2"}, "17");
        rows.Add({}, "");
        rows.Add({"\xB8", "\xA8"}, "3");
        const ReportTable table = ReportRows(rows);
        QCOMPARE(table.RowCount(), 3);
        QCOMPARE(table.Row(0).cells,
                 (QStringList{FromCp1251(all), "", QStringLiteral("Абв"), "17"}));
        QCOMPARE(table.Key(0).toString(), QStringLiteral("17"));
        QCOMPARE(table.Row(1).cells, QStringList{""});
        QCOMPARE(table.Key(1).toString(), QString());
        QCOMPARE(table.Row(2).cells, (QStringList{"ё", "Ё", "3"}));
        QCOMPARE(table.Cell(2, 3).toString(), QString());
    }

    // Rows given with a key apart from their cells (the import's rows have none) keep both.
    void keepsKeysApartFromCells() {
        const ReportTable table(std::vector<ReportRow>{
            {{"Иванов", "Иван", "a@b"}, QString()}, {{"Петров"}, "12"}, {{}, "7"}});
        QCOMPARE(table.RowCount(), 3);
        QCOMPARE(table.Row(0).cells, (QStringList{"Иванов", "Иван", "a@b"}));
        QCOMPARE(table.Key(0).toString(), QString());
        QCOMPARE(table.CellCount(1), 1);
        QCOMPARE(table.Key(1).toString(), QStringLiteral("12"));
        QCOMPARE(table.Row(2).cells, QStringList());
        QCOMPARE(table.Key(2).toString(), QStringLiteral("7"));
    }

    // A refill that moves the selected record's row keeps it selected, and the view shows the
    // sorted order.
    void refillKeepsTheSelectedRecord() {
        ReportView view(QStringLiteral("list"), {"Имя"}, {100}, nullptr);
        RecordRows first;
        first.Add({ToCp1251(QStringLiteral("Борис"))}, "1");
        first.Add({ToCp1251(QStringLiteral("Вера"))}, "2");
        first.Add({ToCp1251(QStringLiteral("Ёлка"))}, "3");
        ReportTable rows = ReportRows(first);
        SortByFirstColumn(rows);
        view.SetRows(std::move(rows));
        QVERIFY(view.SelectKey(QStringLiteral("2")));

        RecordRows second;
        second.Add({ToCp1251(QStringLiteral("Ёлка"))}, "3");
        second.Add({ToCp1251(QStringLiteral("Вера"))}, "2");
        second.Add({ToCp1251(QStringLiteral("Алла"))}, "4");
        second.Add({ToCp1251(QStringLiteral("Борис"))}, "1");
        rows = ReportRows(second);
        SortByFirstColumn(rows);
        view.SetRows(std::move(rows));
        QCOMPARE(view.SelectedKey(), std::optional<QString>(QStringLiteral("2")));
        QCOMPARE(view.SelectedRow(), std::optional<int>(2));
        QStringList shown;
        for (int row = 0; row < view.model()->rowCount(); ++row) {
            shown << view.model()->index(row, 0).data().toString();
        }
        QCOMPARE(shown, (QStringList{"Алла", "Борис", "Вера", "Ёлка"}));
        QCOMPARE(view.NeighbourKey(), std::optional<QString>(QStringLiteral("3")));
    }
};

int main(int argc, char** argv) {
    PinTestEnvironment();
    QApplication application(argc, argv);
    ReportRowsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "report_rows_test.moc"
