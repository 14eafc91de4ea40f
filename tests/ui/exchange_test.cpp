#include "app/main_form.h"
#include "calendar/calendar_page.h"
#include "contacts/contacts_page.h"
#include "records/notes_page.h"
#include "records/tasks_page.h"
#include "storage/blocks.h"
#include "storage/cp1251_text.h"
#include "support/program_fixture.h"
#include "widgets/report_view.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QMenuBar>
#include <QtTest>

using namespace plendra;
using namespace plendra::test;

namespace {

QAction& MenuItem(QWidget& window, const char* name) {
    return Control<QAction>(window, QString::fromLatin1(name));
}

int Count(const Lines& lines, std::string_view tag) {
    return int(std::count(lines.begin(), lines.end(), tag));
}

}  // namespace

class ExchangeTest : public LoggedInTest {
    Q_OBJECT

    ScriptedDialogs& dialogs() { return program().services.dialogs; }

    void AddSampleRecords() {
        program().AddRecord(
            RecordKind::Contact, 501,
            {"6", "Иванов", "Пётр", "", "123", "", "", "",           "", "", "",      "",
             "",  "",       "",     "", "",    "", "", "05.03.1980", "", "", "Друзья"});
        program().AddRecord(RecordKind::Calendar, 502,
                            {"1", "2", "2020", "", "Дом", "Прошлое событие", "10", "0", "11", "0",
                             "w", "9", "30", "1", "20", "12", "2026"});
        program().AddRecord(RecordKind::Task, 503,
                            {"1.Высокий", "Позвонить", "1", "1", "2020", "1"});
    }

  private slots:
    void theFourItemsStandInTheServiceMenu() {
        QMenu* service = nullptr;
        for (QAction* item : main().menuBar()->actions()) {
            if (item->text() == QStringLiteral("Сервис")) {
                service = item->menu();
            }
        }
        QVERIFY(service != nullptr);
        QStringList texts;
        for (QAction* item : service->actions()) {
            texts << item->text();
        }
        for (const char* text : {"Экспорт в iCalendar (*.ics)", "Экспорт в vCard (*.vcf)",
                                 "Импорт из iCalendar (*.ics)", "Импорт из vCard (*.vcf)"}) {
            QVERIFY2(texts.contains(QString::fromUtf8(text)), text);
        }
    }

    void exportedFilesImportIntoAnotherAccountAsTheSameRecords() {
        AddSampleRecords();
        const QString ics = program().folder.file(QStringLiteral("out"));
        const QString vcf = program().folder.file(QStringLiteral("out.vcf"));
        dialogs().files = {ics, vcf};
        MenuItem(main(), "ExportICalendar").trigger();
        MenuItem(main(), "ExportVCard").trigger();
        // The suffix is added to a name typed without one.
        QVERIFY(QFile::exists(ics + ".ics"));
        QVERIFY(QFile::exists(vcf));
        QCOMPARE(messages().texts(),
                 QStringList({"Календарь и задачи экспортированы в файл " + ics + ".ics",
                              "Контакты экспортированы в файл " + vcf}));
        QCOMPARE(dialogs().fileDialogs.at(0).filter, QStringLiteral("iCalendar (*.ics)"));
        QVERIFY(dialogs().fileDialogs.at(0).anyName);

        const Lines before = main().Database().Lines().Copy();
        messages().clear();
        dialogs().files = {ics + ".ics", vcf};
        MenuItem(main(), "ImportICalendar").trigger();
        MenuItem(main(), "ImportVCard").trigger();
        QCOMPARE(messages().texts(), QStringList({"Импортировано записей календаря: 1, задач: 1.",
                                                  "Импортировано контактов: 1."}));
        QVERIFY(!dialogs().fileDialogs.at(2).anyName);
        const Lines after = main().Database().Lines().Copy();
        // Each record twice now, the copies under new numbers with the same fields.
        QCOMPARE(Count(after, "<contact>"), 2);
        QCOMPARE(Count(after, "<calendar>"), 2);
        QCOMPARE(Count(after, "<todo>"), 2);
        const QStringList contact = program().RecordBlock(RecordKind::Contact, 501);
        const QStringList tail = program().LastLines(26);
        QCOMPARE(tail.mid(2), contact.mid(2));
        QVERIFY(tail.at(1) != "501");
        QCOMPARE(SavedDatabase(), main().Database().Lines());
        QVERIFY(after.size() > before.size());
        // The lists show the imported records.
        QCOMPARE(main().calendarPage().view().model()->rowCount(), 2);
    }

    // An import refills the lists of the kinds it adds (here calendar entries and tasks) and
    // the contacts list while it shows rows of its own; a list it does not touch is left as it
    // is, though the text changed under it.
    void anImportRefillsTheListsOfWhatItAdds() {
        AddSampleRecords();
        const QString ics = program().folder.file(QStringLiteral("out.ics"));
        dialogs().files = {ics};
        MenuItem(main(), "ExportICalendar").trigger();
        AppendRecord(main().Database(), RecordKind::Note, 504, {"1", "title", "body"});
        main().ShowContactRows(
            {{{QStringLiteral("из файла")}, QString()}, {{QStringLiteral("из файла")}, QString()}});

        dialogs().files = {ics};
        MenuItem(main(), "ImportICalendar").trigger();
        QCOMPARE(Column(main().calendarPage().view(), 3),
                 QStringList({"Прошлое событие", "Прошлое событие"}));
        QCOMPARE(Column(main().tasksPage().view(), 2), QStringList({"Позвонить", "Позвонить"}));
        QCOMPARE(Column(main().contactsPage().view(), 0), QStringList({"Иванов"}));
        QCOMPARE(main().notesPage().view().model()->rowCount(), 0);
    }

    void aFailedImportOrSaveChangesNothing() {
        const QString file = program().folder.file(QStringLiteral("bad.vcf"));
        program().folder.write(QStringLiteral("bad.vcf"),
                               "BEGIN:VCARD\r\nN:Good;One\r\nEND:VCARD\r\n"
                               "BEGIN:VCARD\r\nN:;Nobody\r\nEND:VCARD\r\n");
        const Lines before = main().Database().Lines().Copy();
        dialogs().files = {file};
        MenuItem(main(), "ImportVCard").trigger();
        QCOMPARE(messages().texts(), QStringList{"Не введены имя или фамилия!"});
        QCOMPARE(main().Database().Lines(), before);

        // A good file, but the user's file cannot be replaced: a folder stands in its place.
        program().folder.write(QStringLiteral("good.vcf"),
                               "BEGIN:VCARD\r\nN:Good;One\r\nEND:VCARD\r\n");
        const QString database = program().folder.file(QStringLiteral("db/") + user() + ".tdb");
        QVERIFY(QFile::remove(database));
        QVERIFY(QDir().mkdir(database));
        messages().clear();
        dialogs().files = {program().folder.file(QStringLiteral("good.vcf"))};
        MenuItem(main(), "ImportVCard").trigger();
        QCOMPARE(messages().texts(), QStringList{"Ошибка!"});
        QCOMPARE(main().Database().Lines(), before);

        // A cancelled dialog does nothing.
        messages().clear();
        dialogs().files = {std::nullopt};
        MenuItem(main(), "ImportICalendar").trigger();
        QVERIFY(messages().texts().isEmpty());
        QCOMPARE(main().Database().Lines(), before);
    }
};

QTEST_MAIN(ExchangeTest)
#include "exchange_test.moc"
