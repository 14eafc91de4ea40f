/*
 * Runs the iCalendar and vCard exports and imports through the main window's menu actions, then
 * compares the messages, the database text and the lists on the pages. File names are queued in
 * the scripted dialogs beforehand, and each action takes the next one, so the queue must follow
 * the order of the triggers. The tests cover a round trip of the program's own export, the
 * refilling of lists after an import, and imports that fail or are cancelled and must leave the
 * text as it was.
 */
#include "app/main_form.h"
#include "calendar/calendar_page.h"
#include "contacts/contacts_page.h"
#include "records/notes_page.h"
#include "records/tasks_page.h"
#include "storage/blocks.h"
#include "storage/cp1251_text.h"
#include "storage/record_identities.h"
#include "support/program_fixture.h"
#include "support/test_environment.h"
#include "widgets/report_view.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenuBar>
#include <QtTest>

using namespace plendra;
using namespace plendra::test;

namespace {

// Found by object name and not by the visible text, so a changed caption does not break the tests
// that use the item.
QAction& MenuItem(QWidget& window, const char* name) {
    return Control<QAction>(window, QString::fromLatin1(name));
}

// Compares whole lines, so an opening tag is counted and its closing tag is not: the result is the
// number of records of that kind.
int Count(const Lines& lines, std::string_view tag) {
    return int(std::count(lines.begin(), lines.end(), tag));
}

}  // namespace

class ExchangeTest : public LoggedInTest {
    Q_OBJECT

    ScriptedDialogs& Dialogs() { return Program().services.dialogs; }

    // One record of each kind, which gives the counts of 1 in the import messages. The numbers are
    // fixed so that a test can look for the old ones after an import.
    void AddSampleRecords() {
        Program().AddRecord(
            RecordKind::Contact, 501,
            {"6", "Иванов", "Пётр", "", "123", "", "", "",           "", "", "",      "",
             "",  "",       "",     "", "",    "", "", "05.03.1980", "", "", "Друзья"});
        Program().AddRecord(RecordKind::Calendar, 502,
                            {"1", "2", "2020", "", "Дом", "Прошлое событие", "10", "0", "11", "0",
                             "w", "9", "30", "1", "20", "12", "2026"});
        Program().AddRecord(RecordKind::Task, 503,
                            {"1.Высокий", "Позвонить", "1", "1", "2020", "1"});
    }

  private slots:
    void theFourItemsStandInTheServiceMenu() {
        QMenu* service = nullptr;
        for (QAction* item : Main().menuBar()->actions()) {
            if (WithoutMnemonic(item->text()) == QStringLiteral("Сервис")) {
                service = item->menu();
            }
        }
        QVERIFY(service != nullptr);
        QStringList texts;
        for (QAction* item : service->actions()) {
            texts << WithoutMnemonic(item->text());
        }
        for (const char* text : {"Экспорт в iCalendar (*.ics)", "Экспорт в vCard (*.vcf)",
                                 "Импорт из iCalendar (*.ics)", "Импорт из vCard (*.vcf)"}) {
            // The menu may hold other items too; the failure text names the one that is absent.
            QVERIFY2(texts.contains(QString::fromUtf8(text)), text);
        }
    }

    void reimportingOnesOwnExportUpdatesTheRecordsInsteadOfAddingThem() {
        AddSampleRecords();
        const QString ics = Program().folder.File(QStringLiteral("out.ics"));
        const QString vcf = Program().folder.File(QStringLiteral("out.vcf"));
        Dialogs().files = {ics, vcf};
        MenuItem(Main(), "ExportICalendar").trigger();
        MenuItem(Main(), "ExportVCard").trigger();
        QVERIFY(QFile::exists(ics));
        QVERIFY(QFile::exists(vcf));
        QCOMPARE(Messages().Texts(), QStringList({"Календарь и задачи экспортированы в файл " + ics,
                                                  "Контакты экспортированы в файл " + vcf}));
        // Save dialogs, which ask before replacing a file, each adding its suffix to a name
        // typed without one.
        QCOMPARE(Dialogs().fileDialogs.at(0).filter, QStringLiteral("iCalendar (*.ics)"));
        QCOMPARE(Dialogs().fileDialogs.at(0).saveSuffix, std::optional(QStringLiteral("ics")));
        QCOMPARE(Dialogs().fileDialogs.at(1).saveSuffix, std::optional(QStringLiteral("vcf")));

        const Lines before = Main().Database().Lines().Copy();
        // The block as lines: the opening tag at index 0, the record number at 1, the fields from
        // 2 on. The import gives a new number, so later comparisons start at index 2.
        const QStringList contact = Program().RecordBlock(RecordKind::Contact, 501);
        Messages().Clear();
        Dialogs().files = {ics, vcf};
        MenuItem(Main(), "ImportICalendar").trigger();
        MenuItem(Main(), "ImportVCard").trigger();
        QCOMPARE(Messages().Texts(),
                 QStringList({"Импортировано записей календаря: 1, задач: 1; добавлено 0, "
                              "обновлено 2.",
                              "Импортировано контактов: 1; добавлено 0, обновлено 1."}));
        // The list of dialogs keeps growing through the test, and Messages().Clear() does not
        // touch it: 0 and 1 are the exports, 2 is the first import. An import picks an existing
        // file, so it has no suffix to add.
        QVERIFY(!Dialogs().fileDialogs.at(2).anyName);
        QVERIFY(!Dialogs().fileDialogs.at(2).saveSuffix);
        const Lines after = Main().Database().Lines().Copy();
        // Each record once, under a new number with the same fields, its UID carried over.
        QCOMPARE(Count(after, "<contact>"), 1);
        QCOMPARE(Count(after, "<calendar>"), 1);
        QCOMPARE(Count(after, "<todo>"), 1);
        // A contact takes 26 lines: the opening tag, the number, 23 fields and the closing tag.
        // The vCard import ran last and appended its record, so these are the last lines of the
        // text.
        const QStringList tail = Program().LastLines(26);
        QCOMPARE(tail.mid(2), contact.mid(2));
        QVERIFY(tail.at(1) != "501");
        QCOMPARE(SavedDatabase(), Main().Database().Lines());
        // An update takes the old record out and appends the new one with as many lines, so the
        // total stays the same.
        QCOMPARE(after.size(), before.size());
        const RecordIdentities identities =
            RecordIdentities::Read(IdentitiesPath(Main().DatabaseFile()));
        // The UID must have moved to the new number and be gone from 501; otherwise the next
        // import could not match the record it stands for.
        QVERIFY(identities.UidOf(RecordKind::Contact, tail.at(1).toLongLong()).has_value());
        QVERIFY(!identities.UidOf(RecordKind::Contact, 501).has_value());
        // The lists show the imported records.
        QCOMPARE(Main().CalendarPage().ViewWithRows().model()->rowCount(), 1);
    }

    // An import refills the lists of the kinds it adds (here calendar entries and tasks) and
    // the contacts list while it shows rows of its own; a list it does not touch is left as it
    // is, though the text changed under it.
    void anImportRefillsTheListsOfWhatItAdds() {
        AddSampleRecords();
        const QString ics = Program().folder.File(QStringLiteral("out.ics"));
        Dialogs().files = {ics};
        MenuItem(Main(), "ExportICalendar").trigger();
        // The notes list of the hidden page makes its rows when they are first asked for: asked
        // now, before the text changes under it.
        QCOMPARE(Main().NotesPage().ViewWithRows().RowCount(), 0);
        // The note goes into the text without the notes list being told. If the import refilled
        // that list it would show one row, so the 0 at the end proves it was left alone.
        Program().EditDatabase([](DatabaseText& text) {
            AppendRecord(text, RecordKind::Note, 504, {"1", "title", "body"});
        });
        // Two rows that are not in the database are put into the contacts list. After the import
        // it must be back to the one stored contact, although the iCalendar file brings no
        // contacts.
        Main().ShowContactRows(
            {{{QStringLiteral("из файла")}, QString()}, {{QStringLiteral("из файла")}, QString()}});

        Dialogs().files = {ics};
        MenuItem(Main(), "ImportICalendar").trigger();
        QCOMPARE(Column(Main().CalendarPage().ViewWithRows(), 3), QStringList({"Прошлое событие"}));
        QCOMPARE(Column(Main().TasksPage().ViewWithRows(), 2), QStringList({"Позвонить"}));
        QCOMPARE(Column(Main().ContactsPage().ViewWithRows(), 0), QStringList({"Иванов"}));
        QCOMPARE(Main().NotesPage().ViewWithRows().model()->rowCount(), 0);
    }

    void aFailedImportOrSaveChangesNothing() {
        const QString file = Program().folder.File(QStringLiteral("bad.vcf"));
        // A well-formed file of the wrong kind: it can be read but contains no contact, so the
        // import must stop before it changes the text.
        Program().folder.Write(QStringLiteral("bad.vcf"), "BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n");
        const Lines before = Main().Database().Lines().Copy();
        Dialogs().files = {file};
        MenuItem(Main(), "ImportVCard").trigger();
        QCOMPARE(Messages().Texts(),
                 QStringList{QStringLiteral("Файл не содержит ни одного контакта vCard.")});
        QCOMPARE(Main().Database().Lines(), before);

        // A good file, but the user's file cannot be replaced: a folder stands in its place.
        Program().folder.Write(QStringLiteral("good.vcf"),
                               "BEGIN:VCARD\r\nN:Good;One\r\nEND:VCARD\r\n");
        const QString database = Program().folder.File(QStringLiteral("db/") + User() + ".tdb");
        // A folder under the file's name makes the replacement fail. The contact has been read
        // correctly by then, so this reaches the failure of the save and not that of the import.
        QVERIFY(QFile::remove(database));
        QVERIFY(QDir().mkdir(database));
        Messages().Clear();
        Dialogs().files = {Program().folder.File(QStringLiteral("good.vcf"))};
        MenuItem(Main(), "ImportVCard").trigger();
        QCOMPARE(Messages().Texts(),
                 QStringList{QStringLiteral("Ошибка!\nНе удалось записать файл %1. На месте "
                                            "файла находится папка.")
                                 .arg(database)});
        // The text in memory must be as before too: a contact that could not be saved must not
        // remain in the open database.
        QCOMPARE(Main().Database().Lines(), before);

        // A cancelled dialog does nothing.
        Messages().Clear();
        Dialogs().files = {std::nullopt};
        MenuItem(Main(), "ImportICalendar").trigger();
        // The folder still stands in the file's place, so an attempt to save after the cancelled
        // dialog would have brought up an error message.
        QVERIFY(Messages().Texts().isEmpty());
        QCOMPARE(Main().Database().Lines(), before);
    }
};

PLENDRA_TEST_MAIN(ExchangeTest)
#include "exchange_test.moc"
