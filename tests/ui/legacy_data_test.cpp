/*
 * Drives the windows that read contact, calendar and task files in older layouts, and checks the
 * messages, database and window state they leave. Tests write such files into the program's
 * temporary folder, trigger a main window action or call a form's click handler, then compare.
 * Contacts follow a fixed path: choose a folder, confirm it with Button1Click, which lists the
 * names, pick the layout, then let Button2Click append blocks and save. The CSV import feeds that
 * path by writing such a folder itself. Messages pile up in the fixture, so a test comparing the
 * whole list may have to clear it first.
 */
#include "app/main_form.h"
#include "contacts/contacts_page.h"
#include "import/contact_csv_importer.h"
#include "import/contact_importer.h"
#include "overviews/today2.h"
#include "overviews/view31.h"
#include "support/legacy_bytes.h"
#include "support/program_fixture.h"
#include "support/test_environment.h"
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

    TempProgramFolder& Folder() { return Program().folder; }

  private slots:
    // Confirms the same folder twice, first without its list file and then with it, so the refusal
    // is shown to leave the window usable for a second attempt.
    void importConfirmsTheFolderAndImportsItsContacts() {
        TForm10& import = Program().Windows().ContactImport();
        Control<QAction>(Main(), QStringLiteral("ImportContacts")).trigger();
        QVERIFY(import.isVisible());
        QVERIFY(!Main().isEnabled());
        // The timer stands still while the import window is open; the checks after the import make
        // sure that it and the main window come back.
        QVERIFY(!Main().TickTimer().isActive());
        QCOMPARE(import.windowTitle(), QStringLiteral("Импорт контактов из Plendra 1.0 - 2.0"));

        // Writing an unrelated file creates the folder, so the refusal below is about the missing
        // list and not about a missing folder.
        Folder().Write(QStringLiteral("old/contacts/readme"), "no list here");
        import.ChooseFolder(Folder().File(QStringLiteral("old/contacts")));
        QCOMPARE(Control<QLineEdit>(import, QStringLiteral("Path")).text(),
                 Folder().File(QStringLiteral("old/contacts")));
        import.Button1Click();
        QCOMPARE(Messages().Texts().last(),
                 QStringLiteral("Неверный путь, файл-список \"list.tpc\" не найден!"));

        // The list holds one entry name per line, and the entry's data sits beside it in a file of
        // that name with .tpp added. Both names must match exactly for the import to find the
        // contact.
        Folder().Write(QStringLiteral("old/contacts/list.tpc"),
                       LegacyFile({QStringLiteral("Иванов Иван")}));
        Folder().Write(
            QStringLiteral("old/contacts/Иванов Иван.tpp"),
            LegacyFile(LegacyContactLines(QStringLiteral("Иванов"), QStringLiteral("Иван"),
                                          QStringLiteral("555"))));
        import.Button1Click();
        QCOMPARE(Control<QPlainTextEdit>(import, QStringLiteral("list")).toPlainText(),
                 QStringLiteral("Иванов Иван"));
        // The layout must be chosen by hand: a freshly shown window has Imp13 checked, as the end
        // of this test confirms, and the file was written in the other layout.
        Control<QRadioButton>(import, QStringLiteral("Imp20")).setChecked(true);
        import.Button2Click();
        QCOMPARE(Messages().Texts().last(), QStringLiteral("Контакты импортированы."));
        QVERIFY(!import.isVisible());
        QVERIFY(Main().isEnabled());
        QVERIFY(Main().TickTimer().isActive());

        // A contact block takes 26 lines: the opening tag, the number, the main field, the 21
        // legacy lines, one further field and the closing tag.
        const QStringList block = Program().LastLines(26);
        QCOMPARE(block.first(), QStringLiteral("<contact>"));
        QCOMPARE(block.mid(2, 5), (QStringList{"6", "Иванов", "Иван", "", "555"}));
        // Equal line counts in the file and in memory show that the import saved the database
        // itself, without a separate save step.
        QCOMPARE(SavedDatabase().size(), std::size_t(Main().Database().Size()));
        // A contact added (not replaced) shows in the list at once.
        QVERIFY(Column(Main().ContactsPage().ViewWithRows(), 0).contains(QStringLiteral("Иванов")));

        // Hiding reset the window for the next showing, but for the duplicate mode.
        import.show();
        QVERIFY(Control<QRadioButton>(import, QStringLiteral("Imp13")).isChecked());
        QVERIFY(Control<QPlainTextEdit>(import, QStringLiteral("list")).toPlainText().isEmpty());
        QVERIFY(Control<QLineEdit>(import, QStringLiteral("Path")).text().isEmpty());
        QVERIFY(Control<QRadioButton>(import, QStringLiteral("SameNewPr")).isChecked());
        import.hide();
    }

    // A legacy line equal to a tag line would become a block of its own (a phantom task here):
    // its entry is refused naming the file and the field, the entries before stay imported and
    // saved, and the ones after are not read.
    void anEntryWithALineThatCannotBeStoredStopsTheImportAndTheEntriesBeforeStay() {
        TForm10& import = Program().Windows().ContactImport();
        // The bad entry stands in the middle, so the test can tell the kept entry before it from
        // the unread one after it.
        const QStringList entries{QStringLiteral("Иванов Иван"), QStringLiteral("Петров Пётр"),
                                  QStringLiteral("Сидоров Сидор")};
        Folder().Write(QStringLiteral("old/contacts/list.tpc"), LegacyFile(entries));
        for (const QString& entry : entries) {
            // The entry name is split at its first space: "Петров Пётр" gives the surname "Петров"
            // and the name "Пётр".
            QStringList lines =
                LegacyContactLines(entry.section(u' ', 0, 0), entry.section(u' ', 1), "5");
            if (entry == entries[1]) {
                lines[10] = QStringLiteral("<todo>");  // the note
            }
            Folder().Write(QStringLiteral("old/contacts/%1.tpp").arg(entry), LegacyFile(lines));
        }
        const std::size_t linesBefore = Main().Database().Size();
        import.show();
        import.ChooseFolder(Folder().File(QStringLiteral("old/contacts")));
        import.Button1Click();
        Control<QRadioButton>(import, QStringLiteral("Imp20")).setChecked(true);
        // Cleared so that the comparison below covers the import alone: exactly one message, with
        // no report of success beside it.
        Messages().Clear();
        import.Button2Click();
        QCOMPARE(Messages().Texts(),
                 QStringList{QStringLiteral("Не удалось импортировать файл %1/Петров Пётр.tpp. "
                                            "Поле \"Заметка\" не может совпадать со служебной "
                                            "строкой <todo>.")
                                 .arg(Folder().File(QStringLiteral("old/contacts")))});
        // A refused entry leaves the window open, unlike a finished import or an empty list, which
        // both close it.
        QVERIFY(import.isVisible());
        // Growth by exactly one 26-line block means the first entry went in whole and nothing of
        // the second was left behind, not even the lines before its bad field.
        QCOMPARE(Main().Database().Size(), linesBefore + 26);
        QCOMPARE(Program().LastLines(26).mid(3, 2), (QStringList{"Иванов", "Иван"}));
        const Lines saved = SavedDatabase();
        QCOMPARE(saved.size(), std::size_t(Main().Database().Size()));
        // The tag line must be missing from the saved file too, since a reader of that file would
        // take it for the start of a task.
        QVERIFY(std::find(saved.begin(), saved.end(), "<todo>") == saved.end());
        QCOMPARE(Column(Main().ContactsPage().ViewWithRows(), 0), QStringList{"Иванов"});
        import.hide();
    }

    // Triggers the three import actions of the contacts page. Two are invisible, yet their
    // handlers must still work, so the test calls trigger() on them instead of looking for a
    // button to click.
    void contactsPageOffersTheImportAndKeepsTheOthersHidden() {
        QAction& import = Control<QAction>(Main(), QStringLiteral("ToolButton31"));
        QVERIFY(import.isEnabled());
        import.trigger();
        QVERIFY(Program().Windows().ContactImport().isVisible());
        Program().Windows().ContactImport().hide();
        QAction& spreadsheet = Control<QAction>(Main(), QStringLiteral("ToolButton52"));
        QVERIFY(!spreadsheet.isVisible());
        QAction& csv = Control<QAction>(Main(), QStringLiteral("ToolButton42"));
        QVERIFY(!csv.isVisible());
        spreadsheet.trigger();
        // The spreadsheet import is a separate program; the fixture's shell lists the names it was
        // asked to start, and the test reads that list.
        QCOMPARE(Program().services.shell.started, QStringList{"Excel_importer.exe"});
        csv.trigger();
        QVERIFY(Program().Windows().CsvImport().isVisible());
        Program().Windows().CsvImport().hide();
    }

    // Skips Button1Click, so no names were loaded. The import then reports that there is nothing
    // to do, closes the window and leaves the database as long as it was.
    void importWithAnEmptyListSaysSoAndCloses() {
        TForm10& import = Program().Windows().ContactImport();
        import.show();
        const std::size_t lines = Main().Database().Size();
        import.Button2Click();
        QCOMPARE(Messages().Texts().last(), QStringLiteral("Нет контактов для импорта."));
        QVERIFY(!import.isVisible());
        QCOMPARE(Main().Database().Size(), lines);
    }

    // An empty line in the list still counts as an entry, unlike a list that was never loaded. Its
    // name is the empty string, so its data file is called just ".tpp".
    void aListOfOneEmptyLineImportsTheFileWithoutAName() {
        Folder().Write(QStringLiteral("old/list.tpc"), LegacyFile({QString()}));
        Folder().Write(QStringLiteral("old/.tpp"),
                       LegacyFile(LegacyContactLines(QStringLiteral("Безымянный"),
                                                     QStringLiteral("Иван"), QString())));
        TForm10& import = Program().Windows().ContactImport();
        import.show();
        import.ChooseFolder(Folder().File(QStringLiteral("old")));
        import.Button1Click();
        Control<QRadioButton>(import, QStringLiteral("Imp20")).setChecked(true);
        import.Button2Click();
        // The whole message list is compared, so confirming a list with a blank name must not have
        // raised a complaint of its own.
        QCOMPARE(Messages().Texts(), QStringList{"Контакты импортированы."});
        QCOMPARE(Program().LastLines(26).mid(3, 2), (QStringList{"Безымянный", "Иван"}));
    }

    // The rows hold surname, first name, patronymic and phone, parted by semicolons. The second
    // row stops after the phone and the first goes on beyond it; both must be accepted.
    void csvImportWritesLegacyFilesAndShowsThemInTheContactsList() {
        Folder().Write(QStringLiteral("book.csv"),
                       LegacyFile({QStringLiteral("Петров;Пётр;Петрович;1;2;3"),
                                   QStringLiteral("Иванов;Иван;;555-12-34")}));
        TForm11& csv = Program().Windows().CsvImport();
        Control<QAction>(Main(), QStringLiteral("ImportCsv")).trigger();
        QVERIFY(!Main().isEnabled());

        // An empty answer stands for a cancelled file dialog. Answers are queued, so each must be
        // pushed before the click that asks for it.
        Program().services.dialogs.files.push_back(std::nullopt);
        csv.Button1Click();
        // Cancelling must leave the timer running and say nothing; a timer left stopped here would
        // go unnoticed by the user.
        QVERIFY(Main().TickTimer().isActive());
        QVERIFY(Messages().Texts().isEmpty());

        Program().services.dialogs.files.push_back(Folder().File(QStringLiteral("book.csv")));
        csv.Button1Click();
        QVERIFY(Messages().Texts().last().startsWith(
            "Успешно импортировано 2 контактов.\nОни записаны в папку " +
            Folder().File(QStringLiteral("contacts")) + " в виде контактов прежних версий"));
        QVERIFY(Main().TickTimer().isActive());
        // The list file keeps the order of the CSV rows, Петров first, while the view checked next
        // puts Иванов first.
        QCOMPARE(Folder().Read(QStringLiteral("contacts/list.tpc")),
                 LegacyFile({QStringLiteral("Петров Пётр"), QStringLiteral("Иванов Иван")}));
        // The list sorts the rows by surname, as it sorts the database's contacts.
        const ReportView& list = Main().ContactsPage().ViewWithRows();
        QCOMPARE(Column(list, 0), (QStringList{"Иванов", "Петров"}));
        // Column 2 shows the phone, the fourth CSV value: "555-12-34" for Иванов and "1" for
        // Петров, in the sorted order of the rows.
        QCOMPARE(Column(list, 2), (QStringList{"555-12-34", "1"}));
        csv.hide();
        // The rows name no record of the database, so no contact counts as selected.
        Main().ShowPage(TForm1::kContactsPage);
        Main().ContactsPage().ViewWithRows().SelectRow(0);
        Messages().Clear();
        // A row is highlighted, yet the command must answer that no contact is selected and leave
        // the main window enabled.
        Control<QAction>(Main(), QStringLiteral("ToolButton15")).trigger();
        QCOMPARE(Messages().Texts(), QStringList{"Ни один контакт не выбран."});
        QVERIFY(Main().isEnabled());
    }

    // A fresh installation holds no earlier release's folders: the two overviews of their data
    // say which folder is missing and open nothing, and their items say whose data they show.
    void overviewsOfEarlierDataSayWhereItIsMissing() {
        const QString calend = Folder().File(QStringLiteral("calend"));
        const QString todo = Folder().File(QStringLiteral("todo"));
        // One overview to try: the action that opens it, the window that must stay hidden, and the
        // exact message and status tip expected.
        struct Case {
            const char* item;
            QWidget* window;
            QString message;
            QString tip;
        };
        const Case cases[] = {
            {"N71", &Program().Windows().AllInOne(),
             "Нет папок " + calend + " и " + todo +
                 ".\nОкно \"Все-в-одном\" показывает события и дела, которые хранили в них "
                 "прежние версии программы.",
             "События и дела на сегодня прежних версий программы из папок calend и todo"},
            {"ShowNextDays", &Program().Windows().NextDays(),
             "Нет папки " + calend +
                 ".\nОкно \"События на ближайшие 31 день\" показывает события, которые хранили "
                 "в ней прежние версии программы.",
             "Однократные события прежних версий программы из папки calend"},
        };
        for (const Case& overview : cases) {
            Messages().Clear();
            QAction& item = Control<QAction>(Main(), QString::fromLatin1(overview.item));
            QCOMPARE(item.statusTip(), overview.tip);
            item.trigger();
            QCOMPARE(Messages().Texts(), QStringList{overview.message});
            // A missing folder is reported as information, not as an error, because it is the
            // normal state of a new installation.
            QCOMPARE(Messages().Boxes().front().kind, ScriptedMessages::Kind::Inform);
            QVERIFY2(!overview.window->isVisible(), overview.item);
            QVERIFY(Main().isEnabled());
        }
        // The tasks' folder alone is enough for the all-in-one window.
        Folder().Write(QStringLiteral("todo/list.tpc"), "");
        // An empty list file is enough to count as data: the folder now exists, so the window
        // opens although calend is still missing.
        Messages().Clear();
        Control<QAction>(Main(), QStringLiteral("N71")).trigger();
        QVERIFY(Program().Windows().AllInOne().isVisible());
        Program().Windows().AllInOne().hide();
    }

    // A contact with empty fields goes to CSV and back, through the legacy folder, as the CSV
    // import's message tells: every field in its own place.
    void contactsExportedToCsvComeBackThroughTheLegacyImport() {
        // The main field is "8" here, different from the "6" an import gives, so the last check
        // can tell a carried-over value from a fresh one. The filled fields are spread between
        // empty ones, so that a shift by one column would show.
        QStringList fields{"8", "Иванов", "Иван",        "",           "111", "",   "", "Адрес",
                           "",  "a@b.ru", "example.com", "",           "",    "",   "", "",
                           "",  "",       "101000",      "01.02.1990", "",    "Доп"};
        // Brings the fields to 23, the number a contact block holds between its number and its
        // closing tag.
        fields << QString();
        Program().AddRecord(RecordKind::Contact, 5, fields);
        Control<QAction>(Main(), QStringLiteral("ExportContacts")).trigger();

        // The exported file is handed straight to the CSV import, so the two must agree on
        // separator, quoting and column order.
        Program().services.dialogs.files.push_back(
            Folder().File(QStringLiteral("export/contacts/exported.csv")));
        Program().Windows().CsvImport().Button1Click();
        const QString message = Messages().Texts().last();
        // The expected menu path is built from the action's own text, without its mnemonic mark,
        // so renaming the menu item without adapting the message fails here.
        QVERIFY2(
            message.contains(
                QStringLiteral("\"Сервис\" > \"Контакты\" > \"") +
                WithoutMnemonic(Control<QAction>(Main(), QStringLiteral("ImportContacts")).text()) +
                QStringLiteral("\" с этой папкой и вариантом \"Plendra 2.1 - "
                               "2.1.01\"")),
            qPrintable(message));

        TForm10& import = Program().Windows().ContactImport();
        import.show();
        import.ChooseFolder(Folder().File(QStringLiteral("contacts")));
        import.Button1Click();
        // The layout named in the message just checked; the files written by the CSV import have
        // to be read with this choice.
        Control<QRadioButton>(import, QStringLiteral("Imp21")).setChecked(true);
        // Contact 5 with the same name is still in the database, so the import meets a duplicate
        // and is told to replace it.
        Control<QRadioButton>(import, QStringLiteral("SameReplace")).setChecked(true);
        import.Button2Click();
        const QStringList imported = Program().LastLines(26);
        // Compares 21 fields from the surname on: field 1 of the record lies at offset 3 of the
        // block, after the tag, the number and the main field.
        QCOMPARE(imported.mid(3, 21), fields.mid(1, 21));
        // The main field does not survive the round trip: the record had 8 and the imported block
        // has 6.
        QCOMPARE(imported.at(2), QStringLiteral("6"));
    }

    void allInOneShowsTodaysLegacyEntriesAndTasks() {
        // The fixture's today is 21 December 2026.
        Folder().Write(QStringLiteral("calend/list.tpc"), LegacyFile({QStringLiteral("e")}));
        Folder().Write(QStringLiteral("calend/e.tpp"),
                       LegacyFile({"21.12.2026", "", "", QStringLiteral("Встреча"), "", "", "", "",
                                   "", "", ""}));
        // Empty lists for the repeating kinds, so the one-off entry is the single calendar entry
        // to show.
        for (const char* kind : {"daily", "weekly", "monthly", "yearly"}) {
            Folder().Write(QStringLiteral("calend/%1/list.tpc").arg(kind), "");
        }
        Folder().Write(QStringLiteral("todo/list.tpc"), LegacyFile({QStringLiteral("t")}));
        Folder().Write(QStringLiteral("todo/t.tpt"),
                       LegacyFile({QStringLiteral("Нет"), QStringLiteral("1.Высокий"),
                                   QStringLiteral("Позвонить"), "", "", "", "1", "12", "2026"}));
        TForm16& allInOne = Program().Windows().AllInOne();
        Control<QAction>(Main(), QStringLiteral("N71")).trigger();
        QVERIFY(!Main().isEnabled());
        const QStringList text =
            Control<QPlainTextEdit>(allInOne, QStringLiteral("Calm")).toPlainText().split(u'\n');
        QCOMPARE(text.mid(0, 6), (QStringList{QString(35, u'-'), "Однократные:", QString(35, u'-'),
                                              "21.12.2026", "Встреча", QString(20, u'-')}));
        // The task is read from the end of the text, so the check does not depend on how many
        // lines the sections between take.
        QCOMPARE(text.mid(text.size() - 4),
                 (QStringList{"Приоритет: 1.Высокий", "Позвонить", "Срок: 1.12.2026 (Просрочено!)",
                              QString(20, u'-')}));

        Control<QPushButton>(allInOne, QStringLiteral("Button11")).click();
        // An overdue task is not due today.
        QVERIFY(Control<QPlainTextEdit>(allInOne, QStringLiteral("Calm")).toPlainText().isEmpty());

        // With the list gone, Button10 must report an error, which shows that it reads the files
        // again instead of using what was loaded on opening.
        std::filesystem::remove(Folder().File(QStringLiteral("todo/list.tpc")).toStdString());
        Control<QPushButton>(allInOne, QStringLiteral("Button10")).click();
        QCOMPARE(Messages().Boxes().back().kind, ScriptedMessages::Kind::Error);

        Control<QPushButton>(allInOne, QStringLiteral("Button2")).click();
        QVERIFY(!allInOne.isVisible());
        QVERIFY(Main().isEnabled());
    }

    // The entry lies in the next month and year, so the day labels have to run over the turn of
    // the year.
    void nextDaysMarkTheDaysOfOneOffEntries() {
        Folder().Write(QStringLiteral("calend/list.tpc"), LegacyFile({QStringLiteral("e")}));
        Folder().Write(QStringLiteral("calend/e.tpp"),
                       LegacyFile({"1.1.2027", "", "", QStringLiteral("Новый год")}));
        TForm21& nextDays = Program().Windows().NextDays();
        Control<QAction>(Main(), QStringLiteral("ShowNextDays")).trigger();
        // This overview leaves the main window usable, unlike the all-in-one window, which
        // disables it while open.
        QVERIFY(Main().isEnabled());
        // The labels count from today: d1 is the 21st, d11 is ten days later, the 31st, and d12 is
        // 1 January, the entry's day.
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
        // Closing must take the mark off again, or a later showing could highlight a day that has
        // no entry.
        QVERIFY(colour("d12") != QColor(Qt::blue));
    }
};

// The test class with Q_OBJECT is defined in this source file and not in a header, so its moc
// output has to be included here, after the class.
PLENDRA_TEST_MAIN(LegacyDataTest)
#include "legacy_data_test.moc"
