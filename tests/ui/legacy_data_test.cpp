#include "app/main_form.h"
#include "contacts/contacts_page.h"
#include "import/contact_csv_importer.h"
#include "import/contact_importer.h"
#include "overviews/today2.h"
#include "overviews/view31.h"
#include "support/program_fixture.h"
#include "widgets/cp1251.h"
#include "widgets/report_view.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QtTest>

using namespace plendra;
using namespace plendra::test;

namespace {

// Lines in the file form of the earlier releases: Windows-1251, CR LF after each.
QByteArray LegacyFile(const QStringList& lines) {
    QByteArray bytes;
    for (const QString& line : lines) {
        bytes += QByteArray::fromStdString(ToCp1251(line)) + "\r\n";
    }
    return bytes;
}

// A legacy contact file of the "2.0" layout: surname, first name, then the other 19 fields.
QStringList LegacyContactLines(const QString& surname, const QString& name, const QString& phone) {
    QStringList lines{surname, name, QString(), phone};
    while (lines.size() < 21) {
        lines << QString();
    }
    return lines;
}

}  // namespace

class LegacyDataTest : public LoggedInTest {
    Q_OBJECT

    TempProgramFolder& folder() { return program().folder; }

  private slots:
    void importConfirmsTheFolderAndImportsItsContacts() {
        TForm10& import = program().windows().contactImport();
        Control<QAction>(main(), QStringLiteral("ImportContacts")).trigger();
        QVERIFY(import.isVisible());
        QVERIFY(!main().isEnabled());
        QVERIFY(!main().tickTimer().isActive());
        QCOMPARE(import.windowTitle(), QStringLiteral("Импорт контактов из Plendra 1.0 - 2.0"));

        folder().write(QStringLiteral("old/contacts/readme"), "no list here");
        import.ChooseFolder(folder().file(QStringLiteral("old/contacts")));
        QCOMPARE(Control<QLineEdit>(import, QStringLiteral("Path")).text(),
                 folder().file(QStringLiteral("old/contacts")));
        import.Button1Click();
        QCOMPARE(messages().texts().last(),
                 QStringLiteral("Неверный путь, файл-список \"list.tpc\" не найден!"));

        folder().write(QStringLiteral("old/contacts/list.tpc"),
                       LegacyFile({QStringLiteral("Иванов Иван")}));
        folder().write(
            QStringLiteral("old/contacts/Иванов Иван.tpp"),
            LegacyFile(LegacyContactLines(QStringLiteral("Иванов"), QStringLiteral("Иван"),
                                          QStringLiteral("555"))));
        import.Button1Click();
        QCOMPARE(Control<QPlainTextEdit>(import, QStringLiteral("list")).toPlainText(),
                 QStringLiteral("Иванов Иван"));
        Control<QRadioButton>(import, QStringLiteral("Imp20")).setChecked(true);
        import.Button2Click();
        QCOMPARE(messages().texts().last(), QStringLiteral("Контакты импортированы."));
        QVERIFY(!import.isVisible());
        QVERIFY(main().isEnabled());
        QVERIFY(main().tickTimer().isActive());

        const QStringList block = program().LastLines(26);
        QCOMPARE(block.first(), QStringLiteral("<contact>"));
        QCOMPARE(block.mid(2, 5), (QStringList{"6", "Иванов", "Иван", "", "555"}));
        QCOMPARE(SavedDatabase().size(), std::size_t(main().Database().Size()));

        // Hiding reset the window for the next showing, but for the duplicate mode.
        import.show();
        QVERIFY(Control<QRadioButton>(import, QStringLiteral("Imp13")).isChecked());
        QVERIFY(Control<QPlainTextEdit>(import, QStringLiteral("list")).toPlainText().isEmpty());
        QVERIFY(Control<QLineEdit>(import, QStringLiteral("Path")).text().isEmpty());
        QVERIFY(Control<QRadioButton>(import, QStringLiteral("SameNewPr")).isChecked());
        import.hide();
    }

    void contactsPageOffersTheImportAndKeepsTheOthersHidden() {
        QAction& import = Control<QAction>(main(), QStringLiteral("ToolButton31"));
        QVERIFY(import.isEnabled());
        import.trigger();
        QVERIFY(program().windows().contactImport().isVisible());
        program().windows().contactImport().hide();
        QAction& spreadsheet = Control<QAction>(main(), QStringLiteral("ToolButton52"));
        QVERIFY(!spreadsheet.isVisible());
        QVERIFY(!Control<QAction>(main(), QStringLiteral("ToolButton42")).isVisible());
        spreadsheet.trigger();
        QCOMPARE(program().services.shell.started, QStringList{"Excel_importer.exe"});
    }

    void importWithAnEmptyListSaysSoAndCloses() {
        TForm10& import = program().windows().contactImport();
        import.show();
        const std::size_t lines = main().Database().Size();
        import.Button2Click();
        QCOMPARE(messages().texts().last(), QStringLiteral("Нет контактов для импорта."));
        QVERIFY(!import.isVisible());
        QCOMPARE(main().Database().Size(), lines);
    }

    void csvImportWritesLegacyFilesAndShowsThemInTheContactsList() {
        folder().write(QStringLiteral("book.csv"),
                       LegacyFile({QStringLiteral("Иванов;Иван;;555-12-34"),
                                   QStringLiteral("Петров;Пётр;Петрович;1;2;3")}));
        TForm11& csv = program().windows().csvImport();
        Control<QAction>(main(), QStringLiteral("ImportCsv")).trigger();
        QVERIFY(!main().isEnabled());

        program().services.dialogs.files.push_back(std::nullopt);
        csv.Button1Click();
        QVERIFY(main().tickTimer().isActive());
        QVERIFY(messages().texts().isEmpty());

        program().services.dialogs.files.push_back(folder().file(QStringLiteral("book.csv")));
        csv.Button1Click();
        QCOMPARE(messages().texts().last(), QStringLiteral("Успешно импортировано 2 контактов."));
        QVERIFY(main().tickTimer().isActive());
        QCOMPARE(folder().read(QStringLiteral("contacts/list.tpc")),
                 LegacyFile({QStringLiteral("Иванов Иван"), QStringLiteral("Петров Пётр")}));
        const ReportView& list = main().contactsPage().view();
        QCOMPARE(Column(list, 0), (QStringList{"Иванов", "Петров"}));
        QCOMPARE(Column(list, 2), (QStringList{"", "1"}));
        csv.hide();
        // The rows name no record of the database, so no contact counts as selected.
        main().ShowPage(TForm1::kContactsPage);
        main().contactsPage().view().SelectRow(0);
        messages().clear();
        Control<QAction>(main(), QStringLiteral("ToolButton15")).trigger();
        QCOMPARE(messages().texts(), QStringList{"Ни один контакт не выбран."});
        QVERIFY(main().isEnabled());
    }

    void allInOneShowsTodaysLegacyEntriesAndTasks() {
        // The fixture's today is 21 December 2026.
        folder().write(QStringLiteral("calend/list.tpc"), LegacyFile({QStringLiteral("e")}));
        folder().write(QStringLiteral("calend/e.tpp"),
                       LegacyFile({"21.12.2026", "", "", QStringLiteral("Встреча"), "", "", "", "",
                                   "", "", ""}));
        for (const char* kind : {"daily", "weekly", "monthly", "yearly"}) {
            folder().write(QStringLiteral("calend/%1/list.tpc").arg(kind), "");
        }
        folder().write(QStringLiteral("todo/list.tpc"), LegacyFile({QStringLiteral("t")}));
        folder().write(QStringLiteral("todo/t.tpt"),
                       LegacyFile({QStringLiteral("Нет"), QStringLiteral("1.Высокий"),
                                   QStringLiteral("Позвонить"), "", "", "", "1", "12", "2026"}));
        TForm16& allInOne = program().windows().allInOne();
        Control<QAction>(main(), QStringLiteral("N71")).trigger();
        QVERIFY(!main().isEnabled());
        const QStringList text =
            Control<QPlainTextEdit>(allInOne, QStringLiteral("Calm")).toPlainText().split(u'\n');
        QCOMPARE(text.mid(0, 6), (QStringList{QString(35, u'-'), "Однократные:", QString(35, u'-'),
                                              "21.12.2026", "Встреча", QString(20, u'-')}));
        QCOMPARE(text.mid(text.size() - 4),
                 (QStringList{"Приоритет: 1.Высокий", "Позвонить", "Срок: 1.12.2026 (Просрочено!)",
                              QString(20, u'-')}));

        Control<QPushButton>(allInOne, QStringLiteral("Button11")).click();
        // An overdue task is not due today.
        QVERIFY(Control<QPlainTextEdit>(allInOne, QStringLiteral("Calm")).toPlainText().isEmpty());

        std::filesystem::remove(folder().file(QStringLiteral("todo/list.tpc")).toStdString());
        Control<QPushButton>(allInOne, QStringLiteral("Button10")).click();
        QCOMPARE(messages().boxes().back().kind, ScriptedMessages::Kind::Error);

        Control<QPushButton>(allInOne, QStringLiteral("Button2")).click();
        QVERIFY(!allInOne.isVisible());
        QVERIFY(main().isEnabled());
    }

    void nextDaysMarkTheDaysOfOneOffEntries() {
        folder().write(QStringLiteral("calend/list.tpc"), LegacyFile({QStringLiteral("e")}));
        folder().write(QStringLiteral("calend/e.tpp"),
                       LegacyFile({"1.1.2027", "", "", QStringLiteral("Новый год")}));
        TForm21& nextDays = program().windows().nextDays();
        Control<QAction>(main(), QStringLiteral("ShowNextDays")).trigger();
        QVERIFY(main().isEnabled());
        QCOMPARE(Control<QLabel>(nextDays, QStringLiteral("d1")).text(), QStringLiteral("21"));
        QCOMPARE(Control<QLabel>(nextDays, QStringLiteral("d11")).text(), QStringLiteral("31"));
        QCOMPARE(Control<QLabel>(nextDays, QStringLiteral("d12")).text(), QStringLiteral("1"));
        const auto colour = [&](const char* label) {
            return Control<QLabel>(nextDays, QString::fromLatin1(label))
                .palette()
                .color(QPalette::WindowText);
        };
        QCOMPARE(colour("d12"), QColor(Qt::blue));
        QVERIFY(colour("d11") != QColor(Qt::blue));
        QCOMPARE(Control<QPlainTextEdit>(nextDays, QStringLiteral("onday")).toPlainText(),
                 QStringLiteral("1.1.2027: Новый год"));
        Control<QPushButton>(nextDays, QStringLiteral("Button1")).click();
        QVERIFY(!nextDays.isVisible());
        QVERIFY(colour("d12") != QColor(Qt::blue));
    }
};

QTEST_MAIN(LegacyDataTest)
#include "legacy_data_test.moc"
