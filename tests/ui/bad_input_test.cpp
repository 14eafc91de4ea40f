// Bad input typed into the windows, one row per input: the message it gives and the bytes of
// every file in the program folder before and after. Input that is legal however odd (a
// setting outside its usual range, the 31st of February) gives no message and writes only
// what the command writes.

#include "app/main_form.h"
#include "app/settings.h"
#include "calendar/calendar_page.h"
#include "calendar/newcalend.h"
#include "contacts/newcontact.h"
#include "import/contact_importer.h"
#include "overviews/today.h"
#include "records/newlink.h"
#include "records/newnote.h"
#include "records/newtodo.h"
#include "storage/header_block.h"
#include "support/program_fixture.h"
#include "support/test_environment.h"
#include "widgets/cp1251.h"
#include "widgets/storable_text.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDirIterator>
#include <QFile>
#include <QLineEdit>
#include <QMap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QtTest>

#include <functional>

using namespace plendra;
using namespace plendra::test;

namespace {

using Files = QMap<QString, QByteArray>;

// Every file below folder by its path relative to it.
Files AllFiles(const QString& folder) {
    Files files;
    // Hidden files are listed too, so a stray one counts as a change. Folders themselves are not
    // listed, so an empty new folder does not show.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        // A file that cannot be opened is left out, and the comparison then treats it as absent.
        if (file.open(QIODevice::ReadOnly)) {
            files.insert(QDir(folder).relativeFilePath(path), file.readAll());
        }
    }
    return files;
}

// The relative paths whose bytes differ, or that are only in one of the two.
QStringList ChangedFiles(const Files& before, const Files& after) {
    // The first pass finds files that were altered or removed, the second those that were added. A
    // path can match in only one of them, so it is listed once.
    QStringList changed;
    for (auto it = before.begin(); it != before.end(); ++it) {
        // The contains() test is needed because value() returns an empty array for an unknown key:
        // a removed file of zero bytes would otherwise look unchanged.
        if (!after.contains(it.key()) || after.value(it.key()) != it.value()) {
            changed << it.key();
        }
    }
    for (auto it = after.begin(); it != after.end(); ++it) {
        if (!before.contains(it.key())) {
            changed << it.key();
        }
    }
    // Sorting gives one fixed order whichever pass found a path, so the result can be compared
    // with a literal list.
    changed.sort();
    return changed;
}

QLineEdit& Edit(QWidget& window, const char* name) {
    return Control<QLineEdit>(window, QString::fromLatin1(name));
}

// One editor of the table: how to open it for a new record and fill its fields with valid
// values, and its save button.
struct Editor {
    // The window is fetched through a function because these constants are built before a
    // ProgramFixture exists.
    std::function<QWidget&(ProgramFixture&)> window;
    std::function<void(QWidget&)> fillValid;
    // Editors that save with Button1 leave this out; the contact editor names Button3 instead.
    QString saveButton = QStringLiteral("Button1");
};

const Editor kContact{[](ProgramFixture& p) -> QWidget& { return p.Windows().ContactEditor(); },
                      [](QWidget& w) {
                          Edit(w, "SName").setText(QStringLiteral("Иванов"));
                          Edit(w, "Name").setText(QStringLiteral("Пётр"));
                      },
                      QStringLiteral("Button3")};
const Editor kNote{
    [](ProgramFixture& p) -> QWidget& { return p.Windows().NoteEditor(); },
    [](QWidget& w) {
        Edit(w, "Caption").setText(QStringLiteral("Заметка"));
        Control<QPlainTextEdit>(w, QStringLiteral("Note")).setPlainText(QStringLiteral("текст"));
    }};
const Editor kCalendar{[](ProgramFixture& p) -> QWidget& { return p.Windows().CalendarEditor(); },
                       [](QWidget& w) {
                           // The month is emptied before the day is set and filled in after it, so
                           // the day never meets a month left in the field. The editor fits the
                           // day to the month: 31 with month 4 becomes 30.
                           Edit(w, "DM").clear();
                           Edit(w, "DD").setText(QStringLiteral("22"));
                           Edit(w, "DM").setText(QStringLiteral("12"));
                           Edit(w, "DY").setText(QStringLiteral("2026"));
                           Edit(w, "Text").setText(QStringLiteral("Встреча"));
                       }};
const Editor kLink{[](ProgramFixture& p) -> QWidget& { return p.Windows().LinkEditor(); },
                   [](QWidget& w) {
                       Edit(w, "Name").setText(QStringLiteral("Сайт"));
                       // The choice is set explicitly, so the row does not depend on what the
                       // editor selects when it opens.
                       Control<QComboBox>(w, QStringLiteral("Pref")).setCurrentIndex(0);
                       Edit(w, "Url").setText(QStringLiteral("example.org"));
                   }};
const Editor kTask{[](ProgramFixture& p) -> QWidget& { return p.Windows().TaskEditor(); },
                   [](QWidget& w) {
                       Control<QComboBox>(w, QStringLiteral("Priority")).setCurrentIndex(1);
                       Edit(w, "Comm").setText(QStringLiteral("отчёт"));
                       Edit(w, "FD").setText(QStringLiteral("21"));
                       Edit(w, "FM").setText(QStringLiteral("12"));
                       Edit(w, "FY").setText(QStringLiteral("2026"));
                   }};

// One case of the table. spoil runs after the editor's fillValid, so a single field is bad and the
// message can only be about that field. The name is printed when a check fails.
struct Row {
    const char* name;
    // Points at one of the constants above, which outlive the table; several rows share one
    // editor.
    const Editor* editor;
    // Puts the bad input into one field after the valid values.
    std::function<void(QWidget&)> spoil;
    QString message;
};

// Builds the text expected when a field, or one line of a longer text, equals a tag line: "<note>"
// is put in for %1, and the full stop follows it directly.
QString TagMessage(const char* tag) {
    return QStringLiteral("Поле не может совпадать со служебной строкой %1.").arg(tag);
}

// Takes only the characters that cannot be stored, in the order they stand in the input. For the
// address "例え.jp" that is "例え", because ".jp" exists in Windows-1251.
QString UnstorableMessage(const QString& characters) {
    return QStringLiteral("Текст содержит символы, которые нельзя сохранить: %1.").arg(characters);
}

}  // namespace

class BadInputTest : public LoggedInTest {
    Q_OBJECT

    Files Snapshot() { return AllFiles(Program().folder.Path()); }

  private slots:
    void eachEditorRefusesATagLineAndTextOutsideCp1251AndWritesNothing() {
        const std::vector<Row> table = {
            {"contact surname equal to a tag line", &kContact,
             [](QWidget& w) { Edit(w, "SName").setText(QStringLiteral("<contact>")); },
             TagMessage("<contact>")},
            {"contact name outside Windows-1251", &kContact,
             [](QWidget& w) { Edit(w, "Name").setText(QStringLiteral("名前")); },
             UnstorableMessage(QStringLiteral("名前"))},
            {"note title equal to a tag line", &kNote,
             [](QWidget& w) { Edit(w, "Caption").setText(QStringLiteral("<note>")); },
             TagMessage("<note>")},
            {"note text line equal to a tag line", &kNote,
             [](QWidget& w) {
                 Control<QPlainTextEdit>(w, QStringLiteral("Note"))
                     .setPlainText(QStringLiteral("первая\n<contact>\nпоследняя"));
             },
             TagMessage("<contact>")},
            {"note text outside Windows-1251", &kNote,
             [](QWidget& w) {
                 Control<QPlainTextEdit>(w, QStringLiteral("Note"))
                     .setPlainText(QStringLiteral("✓ готово"));
             },
             UnstorableMessage(QStringLiteral("✓"))},
            {"calendar text equal to a tag line", &kCalendar,
             [](QWidget& w) { Edit(w, "Text").setText(QStringLiteral("<calendar>")); },
             TagMessage("<calendar>")},
            {"calendar place equal to a tag line", &kCalendar,
             [](QWidget& w) {
                 Control<QComboBox>(w, QStringLiteral("Place"))
                     .setEditText(QStringLiteral("<places>"));
             },
             TagMessage("<places>")},
            // A typed place joins the places list, where this line would end the list early.
            {"calendar place equal to the places list's closing line", &kCalendar,
             [](QWidget& w) {
                 Control<QComboBox>(w, QStringLiteral("Place"))
                     .setEditText(QStringLiteral("</places>"));
             },
             TagMessage("</places>")},
            {"task comment equal to a closing tag line", &kTask,
             [](QWidget& w) { Edit(w, "Comm").setText(QStringLiteral("</contact>")); },
             TagMessage("</contact>")},
            {"calendar text outside Windows-1251", &kCalendar,
             [](QWidget& w) { Edit(w, "Text").setText(QStringLiteral("会議")); },
             UnstorableMessage(QStringLiteral("会議"))},
            {"link name equal to a tag line", &kLink,
             [](QWidget& w) { Edit(w, "Name").setText(QStringLiteral("<link>")); },
             TagMessage("<link>")},
            {"link address outside Windows-1251", &kLink,
             [](QWidget& w) { Edit(w, "Url").setText(QStringLiteral("例え.jp")); },
             UnstorableMessage(QStringLiteral("例え"))},
            {"task comment equal to a tag line", &kTask,
             [](QWidget& w) { Edit(w, "Comm").setText(QStringLiteral("<categories>")); },
             TagMessage("<categories>")},
            {"task comment outside Windows-1251", &kTask,
             [](QWidget& w) { Edit(w, "Comm").setText(QStringLiteral("отчёт ☑")); },
             UnstorableMessage(QStringLiteral("☑"))},
        };
        const Lines text = Main().Database().Lines().Copy();
        for (const Row& row : table) {
            QWidget& window = row.editor->window(Program());
            EditorControls editor(window, row.editor->saveButton);
            static_cast<RecordEditor&>(window).OpenForNew();
            row.editor->fillValid(window);
            row.spoil(window);
            Messages().Clear();
            const Files before = Snapshot();
            editor.Save();
            QVERIFY2(Messages().Texts() == QStringList{row.message},
                     qPrintable(QStringLiteral("%1: %2").arg(QString::fromLatin1(row.name),
                                                             Messages().Texts().join(" | "))));
            QVERIFY2(window.isVisible(), row.name);
            QVERIFY2(ChangedFiles(before, Snapshot()).isEmpty(), row.name);
            QVERIFY2(Main().Database().Lines() == text, row.name);
            editor.Cancel();
        }
    }

    // The windows show stored bytes through Qt's Windows-1251 decoder and store typed texts
    // through the core's strict conversion: every byte comes back as it was.
    void everyStoredByteShownInAWindowIsStoredAgainAsItWas() {
        for (int byte = 1; byte < 256; ++byte) {
            const std::string stored(1, char(byte));
            if (stored == "\r" || stored == "\n") {
                continue;
            }
            const Result<Lines> again = StorableLines({FromCp1251(stored)});
            QVERIFY2(again.Ok() && again->front() == stored, qPrintable(QString::number(byte)));
        }
        // A lone surrogate has no UTF-8 form: it is named as a character that cannot be stored.
        QCOMPARE(StorableLines({QString(QChar(0xD800))}).Error().message,
                 UnstorableMessage(QString(QChar(0xFFFD))).toStdString());
    }

    // The contact import of the earlier releases stops at the first file it cannot take, with
    // its message; the number it drew for that entry stays used, and nothing else is written.
    void theLegacyImportStopsAtAMissingOrShortFileAndWritesOnlyTheCounter() {
        struct ImportRow {
            const char* name;
            const char* release;
            int lines;  // of the one listed file; -1: the file is missing
            QString message;
        };
        // The folder lies inside the program folder, so the snapshots cover the import's source
        // files as well.
        const QString folder = Program().folder.File(QStringLiteral("old/contacts"));
        // Each short file is one line below the minimum its message names: 20 against 21 for Imp13
        // and Imp20, 21 against 22 for Imp21. This tests the limit at its edge.
        const std::vector<ImportRow> table = {
            {"list naming a missing file", "Imp20", -1,
             QStringLiteral("Не удалось открыть файл %1/Иванов Иван.tpp.").arg(folder)},
            {"1.0 - 1.3 file of 20 lines", "Imp13", 20,
             QStringLiteral("В файле %1/Иванов Иван.tpp меньше 21 строк.").arg(folder)},
            {"2.0 file of 20 lines", "Imp20", 20,
             QStringLiteral("В файле %1/Иванов Иван.tpp меньше 21 строк.").arg(folder)},
            {"2.1 file of 21 lines", "Imp21", 21,
             QStringLiteral("В файле %1/Иванов Иван.tpp меньше 22 строк.").arg(folder)},
        };
        TForm10& import = Program().Windows().ContactImport();
        for (const ImportRow& row : table) {
            // Starts each row without the files of the row before. A contact file left behind
            // would otherwise be found where a row needs it missing.
            QDir(folder).removeRecursively();
            const QString entry = QStringLiteral("Иванов Иван");
            // The list holds the entry's name without an extension, in Windows-1251 and ended by
            // CR LF; the contact file beside it has the same name plus ".tpp".
            Program().folder.Write(QStringLiteral("old/contacts/list.tpc"),
                                   QByteArray::fromStdString(ToCp1251(entry)) + "\r\n");
            // With -1 nothing is written, so the list names a file that does not exist. With 20
            // the file is "x" and a line end, repeated 20 times.
            if (row.lines >= 0) {
                Program().folder.Write(QStringLiteral("old/contacts/%1.tpp").arg(entry),
                                       QByteArray("x\r\n").repeated(row.lines));
            }
            import.show();
            import.ChooseFolder(folder);
            import.Button1Click();
            // The row's release text is the object name of the radio button to choose, so it must
            // match the window's control exactly.
            Control<QRadioButton>(import, QString::fromLatin1(row.release)).setChecked(true);
            Messages().Clear();
            // Taken after the source files are written, or they would count as changes made by the
            // import.
            const Files before = Snapshot();
            import.Button2Click();
            QVERIFY2(Messages().Texts() == QStringList{row.message},
                     qPrintable(QStringLiteral("%1: %2").arg(QString::fromLatin1(row.name),
                                                             Messages().Texts().join(" | "))));
            // Every row draws a fresh number, so the counter file differs each time, and it must
            // be the only file that does.
            QVERIFY2(ChangedFiles(before, Snapshot()) == QStringList{"db/counter.tpc"}, row.name);
            import.hide();
        }
    }

    void aStoredSettingOutsideItsRangeAndA31FebruaryEntryAreShownQuietly() {
        // Stored as hand-edited data: a start page past the last page, a column width of
        // 100000, and entries on 31.2, one monthly with its next signal on 31.2 today's year.
        Program().EditDatabase([](DatabaseText& text) {
            text.SetLine(header::kStartPage, "9");
            text.SetLine(header::kCalendarWidths, "100000");
        });
        Program().AddRecord(RecordKind::Calendar, 7,
                            {"31", "02", "2027", "", "", "Февраль", "", "", "", "", "n", "10", "0",
                             "1", "31", "2", "2027"});
        Program().AddRecord(RecordKind::Calendar, 8,
                            {"31", "1", "2026", "", "", "Ежемесячно", "", "", "", "", "m", "", "",
                             "0", "31", "2", "2027"});
        const Files before = Snapshot();
        Messages().Clear();

        // The list, the editor on the entry, its cancel, the day's overview and the tick.
        Main().CalendarPage().Fill();
        TForm5& calendar = Program().Windows().CalendarEditor();
        calendar.OpenCalendarEntry(7);
        QVERIFY(calendar.isVisible());
        // The editor shows the day its correction leaves; the entry stays stored as it is.
        QCOMPARE(Edit(calendar, "DD").text(), QStringLiteral("28"));
        QCOMPARE(Edit(calendar, "DM").text(), QStringLiteral("02"));
        EditorControls(calendar).Cancel();
        Program().Windows().Today().show();
        Program().Windows().Today().hide();
        Main().TickTimer().stop();
        for (int tick = 0; tick < 3; ++tick) {
            Main().Tick();
        }
        // The settings window shows the values and closes with Cancel.
        TForm2& settings = Program().Windows().Settings();
        settings.show();
        QCOMPARE(Edit(settings, "CDate").text(), QStringLiteral("100000"));
        Control<QPushButton>(settings, QStringLiteral("CancelButton")).click();

        QCOMPARE(Messages().Texts(), QStringList());
        QCOMPARE(ChangedFiles(before, Snapshot()), QStringList());
    }

    void a31FebruaryEntryIsCutToItsMonthAndAWideColumnIsSavedAsTyped() {
        const Files before = Snapshot();
        // "02" is February, of a year that is no leap year: the day that does not exist goes.
        TForm5& calendar = Program().Windows().CalendarEditor();
        EditorControls editor(calendar);
        calendar.OpenForNew();
        Edit(calendar, "DM").clear();
        Edit(calendar, "DD").setText(QStringLiteral("31"));
        Edit(calendar, "DM").setText(QStringLiteral("02"));
        Edit(calendar, "DY").setText(QStringLiteral("2027"));
        Edit(calendar, "Text").setText(QStringLiteral("Февраль"));
        editor.Save();
        QCOMPARE(Messages().Texts(), QStringList());
        QVERIFY(!calendar.isVisible());
        const QStringList block = Program().LastLines(20);
        QCOMPARE(block.mid(2, 3), (QStringList{"28", "02", "2027"}));
        QCOMPARE(block.mid(16, 3), (QStringList{"28", "02", "2027"}));

        TForm2& settings = Program().Windows().Settings();
        settings.show();
        QLineEdit& width = Edit(settings, "CDate");
        width.selectAll();
        QTest::keyClick(&width, Qt::Key_Backspace);
        Type(width, QStringLiteral("99999"));
        Control<QPushButton>(settings, QStringLiteral("OKButton")).click();
        QCOMPARE(Messages().Texts(), QStringList());
        QCOMPARE(SavedDatabase()[header::kCalendarWidths], "99999");
        QCOMPARE(SavedDatabase(), Main().Database().Lines());

        // Only the user's database, its backup and the counter were written.
        const Files after = Snapshot();
        for (const QString& changed : ChangedFiles(before, after)) {
            QVERIFY2(changed.startsWith(QStringLiteral("db/")), qPrintable(changed));
        }
    }
};

PLENDRA_TEST_MAIN(BadInputTest)
#include "bad_input_test.moc"
