/*
 * Runs imports and exports of several hundred records and stops them part-way through a scripted
 * progress box. A test prepares its input, calls StopAt() where it wants a stop, starts the
 * command, and then checks that the records done before the stop are kept and that the message
 * counts just those. StopAt() also samples the main window's tick timer while the box is open, and
 * CheckStoppedBox() reads those samples, so the two belong together around one command.
 */
#include "app/main_form.h"
#include "import/contact_csv_importer.h"
#include "import/contact_importer.h"
#include "storage/blocks.h"
#include "support/legacy_bytes.h"
#include "support/program_fixture.h"
#include "support/test_environment.h"
#include "widgets/cp1251.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTimer>
#include <QtTest>

using namespace plendra;
using namespace plendra::test;

namespace {

// Pads the number to three digits, so Surname(9) ends in "009" and names sort in number order up
// to 999.
QString Surname(int i) {
    return QStringLiteral("Фамилия%1").arg(i, 3, 10, QLatin1Char('0'));
}

// Numbers run from 0 to count - 1; the first k names are therefore what a run stopped at k should
// have left.
QStringList Surnames(int count) {
    QStringList names;
    for (int i = 0; i < count; ++i) {
        names << Surname(i);
    }
    return names;
}

// The surnames of the contacts in a database text, in their order there.
QStringList ContactSurnames(const Lines& text) {
    QStringList names;
    // The surname stands three lines below the opening tag. Adding 3 to the index, not taking it
    // from the size, keeps the unsigned arithmetic right for texts shorter than three lines.
    for (std::size_t line = 0; line + 3 < text.size(); ++line) {
        if (text[line] == "<contact>") {
            names << FromCp1251(text[line + 3]);
        }
    }
    return names;
}

}  // namespace

class LongCommandsTest : public LoggedInTest {
    Q_OBJECT

    ScriptedProgress& Progress() { return Program().services.progress; }

    // Stops the command in its progress box when k records are done, and notes whether the
    // tick ran whenever the box showed progress.
    void StopAt(int k) {
        // Drops the samples of an earlier command, so the check afterwards sees only the coming
        // one.
        tickWhileOpen_.clear();
        Progress().stopAt = k;
        Progress().whileOpen = [this] { tickWhileOpen_ << Main().TickTimer().isActive(); };
    }

    // The box opened once, for total records, counted up from 0 to k, and the tick stood
    // still all the while.
    void CheckStoppedBox(int total, int k) {
        QCOMPARE(int(Progress().boxes.size()), 1);
        const ScriptedProgress::Box& box = Progress().boxes.front();
        QCOMPARE(box.total, total);
        QCOMPARE(box.shown.front(), 0);
        QCOMPARE(box.shown.back(), k);
        // Needed beside the next check: an empty list contains no true either, and would pass
        // without a single sample taken.
        QVERIFY(!tickWhileOpen_.isEmpty());
        QVERIFY(!tickWhileOpen_.contains(true));
        CheckNoBoxOverProgress();
    }

    // Every message box came after the progress box had closed.
    void CheckNoBoxOverProgress() {
        for (const ScriptedMessages::Box& box : Messages().Boxes()) {
            QVERIFY2(!box.overProgress, qPrintable(box.text));
        }
    }

    // A vCard file of count cards, chosen in the next file dialog.
    void ChooseCards(const QString& file, int count) {
        // One card for each surname, all with the same first name, so the cards differ only by
        // number.
        QByteArray cards;
        for (const QString& surname : Surnames(count)) {
            cards +=
                "BEGIN:VCARD\r\nVERSION:3.0\r\nN:" + surname.toUtf8() + ";Имя\r\nEND:VCARD\r\n";
        }
        Program().folder.Write(file, cards);
        // Queued for the file dialog, so this has to run before the command that opens it.
        Program().services.dialogs.files.push_back(Program().folder.File(file));
    }

    // One entry for each time the progress box called back; true means the tick timer was running
    // at that moment.
    QList<bool> tickWhileOpen_;

  private slots:
    // More than 300 records show the box; 300 are done before it could be read.
    void aStoppedCardImportKeepsAndCountsTheContactsBefore() {
        // Exactly 300 is the largest count that still runs without a box.
        ChooseCards(QStringLiteral("few.vcf"), 300);
        Control<QAction>(Main(), QStringLiteral("ImportVCard")).trigger();
        QVERIFY(Progress().boxes.empty());
        QCOMPARE(Messages().Texts(),
                 QStringList{"Импортировано контактов: 300; добавлено 300, обновлено 0."});

        // Clears the message of the first import, so the texts checked below belong to the stopped
        // one alone.
        Messages().Clear();
        ChooseCards(QStringLiteral("many.vcf"), 400);
        StopAt(150);
        Control<QAction>(Main(), QStringLiteral("ImportVCard")).trigger();

        CheckStoppedBox(400, 150);
        QCOMPARE(Messages().Texts(),
                 QStringList{"Импортировано контактов: 150; добавлено 150, обновлено 0."});
        // The second file repeats the surnames of the first, yet they are added and not merged:
        // 300 contacts and then 150 more. The saved file and the database in memory have to agree
        // on this.
        QCOMPARE(ContactSurnames(SavedDatabase()), Surnames(300) + Surnames(150));
        QCOMPARE(ContactSurnames(Main().Database().Lines().Copy()), Surnames(300) + Surnames(150));
        QVERIFY(Main().TickTimer().isActive());
    }

    // The failed save of an import that showed its progress: the progress box is gone before
    // the error box opens (it stayed at 87 % above it, and OK did nothing).
    void aFailedSaveOfALongImportShowsItsErrorAfterTheProgressBox() {
        ChooseCards(QStringLiteral("many.vcf"), 400);
        const QString database = Program().folder.File(QStringLiteral("db/") + User() + ".tdb");
        QVERIFY(QFile::remove(database));
        // A folder with something in it takes the place of the database file, and a file can
        // neither be written over it nor renamed onto it, so the save fails.
        QVERIFY(QDir().mkpath(database + "/inside"));

        Control<QAction>(Main(), QStringLiteral("ImportVCard")).trigger();

        QCOMPARE(int(Progress().boxes.size()), 1);
        // No progress box may be left open once the command has returned.
        QCOMPARE(Progress().open, 0);
        QCOMPARE(Messages().Boxes().size(), std::size_t(1));
        QVERIFY(Messages().Texts().front().startsWith(QStringLiteral("Ошибка!\n")));
        CheckNoBoxOverProgress();
    }

    void aStoppedImportOfEarlierReleasesKeepsTheContactsBefore() {
        QStringList entries;
        for (const QString& surname : Surnames(350)) {
            const QString entry = surname + QStringLiteral(" Имя");
            entries << entry;
            QStringList lines{surname, QStringLiteral("Имя")};
            // Fills the file up to 21 lines: surname, first name and 19 empty ones.
            while (lines.size() < 21) {
                lines << QString();
            }
            Program().folder.Write(QStringLiteral("old/") + entry + QStringLiteral(".tpp"),
                                   LegacyFile(lines));
        }
        // The list names the contacts, and each entry is also the name of its .tpp file, so the
        // two must be built from the same string.
        Program().folder.Write(QStringLiteral("old/list.tpc"), LegacyFile(entries));
        TForm10& import = Program().Windows().ContactImport();
        import.show();
        import.ChooseFolder(Program().folder.File(QStringLiteral("old")));
        import.Button1Click();
        Control<QRadioButton>(import, QStringLiteral("Imp20")).setChecked(true);
        StopAt(30);

        import.Button2Click();

        CheckStoppedBox(350, 30);
        // This import words its message differently when stopped: it gives the total as well as
        // the number done.
        QCOMPARE(Messages().Texts(), QStringList{"Импорт прерван: импортировано 30 из 350."});
        QCOMPARE(ContactSurnames(SavedDatabase()), Surnames(30));
        // The window stays with its list, for another run.
        QVERIFY(import.isVisible());
        QCOMPARE(Control<QPlainTextEdit>(import, QStringLiteral("list")).toPlainText(),
                 entries.join(u'\n'));
        // The import window is still open, and the tick stays stopped until it is hidden, not just
        // until the command ends.
        QVERIFY(!Main().TickTimer().isActive());
        import.hide();
        QVERIFY(Main().TickTimer().isActive());
    }

    void aStoppedCsvImportKeepsAndCountsTheContactsBefore() {
        // One record above the 300 that run without a box, the smallest number that shows it.
        QStringList lines;
        for (const QString& surname : Surnames(301)) {
            lines << surname + QStringLiteral(";Имя");
        }
        Program().folder.Write(QStringLiteral("many.csv"), LegacyFile(lines));
        TForm11& csv = Program().Windows().CsvImport();
        csv.show();
        Program().services.dialogs.files = {Program().folder.File(QStringLiteral("many.csv"))};
        StopAt(20);

        csv.Button1Click();

        CheckStoppedBox(301, 20);
        QCOMPARE(Messages().Texts().size(), 1);
        // Only the beginning is compared, since more text follows the line break.
        QVERIFY(Messages().Texts().first().startsWith("Успешно импортировано 20 контактов.\n"));
        QStringList written;
        for (const QString& surname : Surnames(20)) {
            written << surname + QStringLiteral(" Имя");
        }
        // This import is checked in the contacts folder and not in the database: its list has to
        // hold just the 20 entries done before the stop.
        QCOMPARE(Program().folder.Read(QStringLiteral("contacts/list.tpc")), LegacyFile(written));
        // The CSV window is still shown here, yet the tick runs again, unlike with the import
        // window above.
        QVERIFY(Main().TickTimer().isActive());
        csv.hide();
    }

    void aStoppedNotesExportKeepsAndCountsTheFilesBefore() {
        // The 320 notes go straight into the database, numbered from 1000 to 1319, so no import is
        // involved in setting up the export.
        Program().EditDatabase([](DatabaseText& text) {
            for (int i = 0; i < 320; ++i) {
                AppendRecord(text, RecordKind::Note, 1000 + i,
                             {"1", ToCp1251(Surname(i)), "текст"});
            }
        });
        StopAt(10);

        Control<QAction>(Main(), QStringLiteral("ToolButton40")).trigger();

        CheckStoppedBox(320, 10);
        QCOMPARE(Messages().Texts(),
                 QStringList{"Успешно экспортировано 10 заметок в \"export/notes\"."});
        QDir exported(Program().folder.File(QStringLiteral("export/notes")));
        QCOMPARE(exported.entryList(QDir::Files, QDir::Name).size(), 10);
        // With 10 files written, the last is number 9; together with the count this shows that the
        // export went in order from the first note.
        QVERIFY(exported.exists(Surname(9) + QStringLiteral(".txt")));
        QVERIFY(Main().TickTimer().isActive());
    }
};

// As the class with Q_OBJECT is declared in this source file, its moc output is included after it.
PLENDRA_TEST_MAIN(LongCommandsTest)
#include "long_commands_test.moc"
