// Stored and pasted texts reach the fields whole: no field cuts a text at a length of its own,
// a length limit stops typing only, and a paste into a filtered field keeps what typing would.

#include "alarms/clock_page.h"
#include "alarms/fast_tray_alarm.h"
#include "app/main_form.h"
#include "calendar/newcalend.h"
#include "contacts/newcontact.h"
#include "records/newlink.h"
#include "records/newnote.h"
#include "records/newtodo.h"
#include "support/legacy_bytes.h"
#include "support/program_fixture.h"
#include "support/test_environment.h"
#include "widgets/cp1251.h"
#include "widgets/editor_frame.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include <functional>

using namespace plendra;
using namespace plendra::test;

namespace {

// Longer than the 32,767 characters at which Qt cuts a line edit's text unless told otherwise.
const QString kLong = QStringLiteral("Долгий текст ").repeated(3100);

// For line edits only. Place in the calendar editor is a combo box and goes through FieldText.
QLineEdit& Edit(QWidget& window, const char* name) {
    return Control<QLineEdit>(window, QString::fromLatin1(name));
}

// The field's name in front makes each text different, so a text that lands in another field's
// line fails the comparison. kLong is 13 characters repeated 3,100 times, 40,300 in all, and ends
// in a space, so a trimmed text fails as well.
QString LongFor(const char* field) {
    return QString::fromLatin1(field) + kLong;
}

// A stored record whose free-text fields hold long texts, the editor that opens it and where
// in the saved block each field's text lands (offset from the tag line).
struct StoredRecord {
    // Goes into the failure messages, to tell which record of the loop failed.
    const char* name;
    RecordKind kind;
    // The lines of the record after its tag line and number, in stored order.
    QStringList fields;
    std::function<QWidget&(ProgramFixture&)> editor;
    // Object name of the button through which EditorControls saves.
    QString saveButton;
    // An offset is the index in fields plus 2, for the two lines ahead of them: SName is
    // contact[1] and lands at offset 3. The same number serves to find the expected text in fields
    // and the saved one in the block.
    std::vector<std::pair<const char*, int>> longFields;
    // Must be the exact length of the saved block, which is three lines more than fields has: 23
    // give 26 for a contact, 4 give 7 for a link. A wrong count moves the start of the block and
    // with it every offset.
    int blockLines;
};

// A field by its design name: the line edit, or the edit text of the combo box Place.
QString FieldText(QWidget& editor, const char* name) {
    if (QString::fromLatin1(name) == QStringLiteral("Place")) {
        return Control<QComboBox>(editor, QStringLiteral("Place")).currentText();
    }
    return Edit(editor, name).text();
}

}  // namespace

class WholeTextsTest : public LoggedInTest {
    Q_OBJECT

  private slots:
    // Each record is added, opened in its editor, compared, saved unchanged and compared again in
    // the database. The first comparison catches a field that cuts its text on loading, the second
    // a loss on the way back.
    void everyEditorShowsAndSavesAStoredLongTextWhole() {
        QStringList contact(23);
        contact[0] = QStringLiteral("6");
        contact[1] = LongFor("SName");
        contact[2] = QStringLiteral("Иван");
        // Digits, because the telephone field's filter lets them through, as the paste test below
        // shows. With the leading 8 the number has 40,001 characters, also past Qt's usual limit.
        contact[4] = QStringLiteral("8") + QString(40000, u'1');  // Tel
        contact[11] = LongFor("Note");
        contact[21] = LongFor("Addi2");
        const std::vector<StoredRecord> records = {
            {"contact",
             RecordKind::Contact,
             contact,
             [](ProgramFixture& p) -> QWidget& { return p.Windows().ContactEditor(); },
             QStringLiteral("Button3"),
             {{"SName", 3}, {"Tel", 6}, {"Note", 13}, {"Addi2", 23}},
             26},
            {"calendar entry",
             RecordKind::Calendar,
             {"22", "12", "2026", "", LongFor("Place"), LongFor("Text"), "10", "00", "11", "00",
              "n", "10", "00", "0", "22", "12", "2026"},
             [](ProgramFixture& p) -> QWidget& { return p.Windows().CalendarEditor(); },
             QStringLiteral("Button1"),
             {{"Place", 6}, {"Text", 7}},
             20},
            {"link",
             RecordKind::Link,
             {LongFor("Name"), "http://", LongFor("Url"), LongFor("Text")},
             [](ProgramFixture& p) -> QWidget& { return p.Windows().LinkEditor(); },
             QStringLiteral("Button1"),
             {{"Name", 2}, {"Url", 4}, {"Text", 5}},
             7},
            {"task",
             RecordKind::Task,
             {"1.Высокий", LongFor("Comm"), "1", "1", "2030", "0"},
             [](ProgramFixture& p) -> QWidget& { return p.Windows().TaskEditor(); },
             QStringLiteral("Button1"),
             {{"Comm", 3}},
             9},
            {"note",
             RecordKind::Note,
             {"1", LongFor("Caption"), "строка"},
             [](ProgramFixture& p) -> QWidget& { return p.Windows().NoteEditor(); },
             QStringLiteral("Button1"),
             {{"Caption", 3}},
             6},
        };
        RecordNumber number = 100;
        for (const StoredRecord& record : records) {
            // The number is raised before use, so the records run from 101 to 105.
            Program().AddRecord(record.kind, ++number, record.fields);
            // Takes the same number without raising it, and so opens the record just added.
            Main().OpenRecordEditor(record.kind, number);
            QWidget& editor = record.editor(Program());
            QVERIFY2(editor.isVisible(), record.name);
            for (const auto& [field, offset] : record.longFields) {
                const QString stored = record.fields[offset - 2];
                QVERIFY2(FieldText(editor, field) == stored, field);
            }
            // Leaves the messages of the save alone to be checked.
            Messages().Clear();
            EditorControls(editor, record.saveButton).Save();
            QVERIFY2(Messages().Texts().isEmpty(), qPrintable(Messages().Texts().join(" | ")));
            // A successful save closes the editor, so one that is still open means the record was
            // refused.
            QVERIFY2(!editor.isVisible(), record.name);
            // The block is read from the end of the database, so this has to happen before the
            // next record is added.
            const QStringList saved = Program().LastLines(std::size_t(record.blockLines));
            for (const auto& [field, offset] : record.longFields) {
                QVERIFY2(saved[offset] == record.fields[offset - 2], field);
            }
        }
    }

    // Typing stops at ten characters; a stored longer date shows as it is and meets the
    // date's own check.
    void aStoredBirthDateLongerThanTenIsShownWholeAndRefusedOnSaving() {
        QStringList fields(23);
        fields[0] = QStringLiteral("6");
        fields[1] = QStringLiteral("Иванов");
        fields[2] = QStringLiteral("Иван");
        // Two characters past the ten that typing allows.
        fields[19] = QStringLiteral("01.02.1970г.");
        Program().AddRecord(RecordKind::Contact, 5, fields);
        Main().OpenRecordEditor(RecordKind::Contact, 5);
        QWidget& editor = Program().Windows().ContactEditor();
        QCOMPARE(Edit(editor, "Birth").text(), QStringLiteral("01.02.1970г."));

        // Both states are taken before the save, and the lines as a copy, since the live list
        // would be compared with itself further down.
        const Lines before = Main().Database().Lines().Copy();
        const Lines file = SavedDatabase();
        Messages().Clear();
        EditorControls(editor, QStringLiteral("Button3")).Save();
        QCOMPARE(Messages().Texts(),
                 QStringList{"Дата рождения задана неправильно. Формат: ДД.ММ.ГГГГ"});
        // The refused save must leave the editor open with the user's input and change neither the
        // lines in memory nor the saved file.
        QVERIFY(editor.isVisible());
        QVERIFY(Main().Database().Lines() == before);
        QVERIFY(SavedDatabase() == file);
        EditorControls(editor, QStringLiteral("Button3")).Cancel();
    }

    // A paste keeps the characters that could be typed and swallows the others, at the cursor
    // or in place of the selection; the birth date refuses a paste with others as a whole.
    void aPasteIntoAFilteredFieldKeepsWhatTypingWould() {
        // One case: before is put into the field, selected if selectAll says so, then pasted over
        // or added to; after is what must stand there.
        struct Paste {
            const char* name;
            std::function<QWidget&(ProgramFixture&)> window;
            const char* field;
            QString before;
            bool selectAll;
            QString pasted;
            QString after;
        };
        const auto contact = [](ProgramFixture& p) -> QWidget& {
            return p.Windows().ContactEditor();
        };
        const auto calendar = [](ProgramFixture& p) -> QWidget& {
            return p.Windows().CalendarEditor();
        };
        const auto task = [](ProgramFixture& p) -> QWidget& { return p.Windows().TaskEditor(); };
        const auto clocks = [](ProgramFixture& p) -> QWidget& { return p.Main(); };
        // Expected texts follow from dropping what the filter refuses: " 900 #1*2 доб." after "8"
        // loses its spaces and letters and gives "8900#1*2". "2 030 1" becomes "20301", five
        // characters in a field where typing stops at four. The birth date is the exception:
        // dropping the slashes would leave "01021970", so the whole paste is refused and the field
        // stays empty.
        const std::vector<Paste> pastes = {
            {"telephone", contact, "Tel", "", false, "+7 (495) 123-45-67", "7(495)123-45-67"},
            {"mobile", contact, "MTel", "8", false, " 900 #1*2 доб.", "8900#1*2"},
            {"fax over its selection", contact, "Fax", "111", true, "факс: 8(812)", "8(812)"},
            {"index", contact, "Index", "", false, "190 000", "190000"},
            {"index of letters only", contact, "Index", "19", false, "ab", "19"},
            {"birth date with a slash", contact, "Birth", "", false, "01/02/1970", ""},
            {"birth date past ten characters", contact, "Birth", "", false, "01.02.19701",
             "01.02.19701"},
            {"free text", contact, "SName", "", false, "(Иванов) 7", "(Иванов) 7"},
            {"calendar day", calendar, "DD", "", false, "1-е", "1"},
            {"task year past four characters", task, "FY", "", false, "2 030 1", "20301"},
            {"alarm hour", clocks, "H1", "", false, "7 ч", "7"},
        };
        for (const Paste& paste : pastes) {
            QWidget& window = paste.window(Program());
            // The alarm hour sits in the main window, which is no RecordEditor. The cast then
            // gives null, and the window is neither opened here nor closed below.
            if (auto* editor = qobject_cast<RecordEditor*>(&window)) {
                editor->OpenForNew();
            }
            QLineEdit& field = Edit(window, paste.field);
            // setText leaves the cursor at the end, so a paste without a selection is added after
            // the text.
            field.setText(paste.before);
            if (paste.selectAll) {
                field.selectAll();
            }
            QGuiApplication::clipboard()->setText(paste.pasted);
            field.paste();
            QVERIFY2(field.text() == paste.after,
                     qPrintable(QStringLiteral("%1: %2").arg(paste.name, field.text())));
            if (auto* editor = qobject_cast<RecordEditor*>(&window)) {
                editor->close();
            }
        }
    }

    void alarmCommentsShowAndSaveAStoredCommentWhole() {
        // Stopped so that no tick of the clock comes between writing the alarm files and comparing
        // them.
        Main().TickTimer().stop();
        // The files hold Windows-1251 bytes, so the comment is converted once and the same bytes
        // serve for writing and for comparing.
        const QByteArray comment = QByteArray::fromStdString(ToCp1251(LongFor("C")));
        for (int clock = 1; clock <= 5; ++clock) {
            // Four lines with CR LF ends: hour, minute, comment and a last "1". The minute starts
            // as 05 so that the later values can be told from it.
            Program().folder.Write(AlarmFile(clock), "7\r\n05\r\n" + comment + "\r\n1\r\n");
        }
        // The files are written first, because this click brings their contents into the clock
        // page.
        Control<QPushButton>(Main(), QStringLiteral("Button15")).click();
        for (int clock = 1; clock <= 5; ++clock) {
            const AlarmClockControls& alarm = Main().ClockPage().Alarm(clock);
            QCOMPARE(alarm.comment->text(), LongFor("C"));
            // Changing the minute from 05 to 10 proves that the file was written again; without it
            // an untouched file would pass for a saved one.
            alarm.minute->setText(QStringLiteral("10"));
            alarm.set->click();
            QCOMPARE(Program().folder.Read(AlarmFile(clock)),
                     "7\r\n10\r\n" + comment + "\r\n1\r\n");
        }

        // The quick alarm window loads an alarm in use and saves it back.
        Control<QAction>(Main(), QStringLiteral("SetAlarm")).trigger();
        QWidget& quick = Program().Windows().QuickAlarm();
        Control<QCheckBox>(quick, QStringLiteral("ShowAct")).click();
        // Picks the second alarm, whose file the loop above left at 7:10 with the long comment.
        Control<QRadioButton>(quick, QStringLiteral("B2")).click();
        QCOMPARE(Edit(quick, "C").text(), LongFor("C"));
        Edit(quick, "M").setText(QStringLiteral("20"));
        Control<QPushButton>(quick, QStringLiteral("Button1")).click();
        QVERIFY(!quick.isVisible());
        // Checks the file up to the end of the comment and leaves what follows it open. Minute 20
        // shows that the quick window's save replaced the 10.
        QVERIFY(Program().folder.Read(AlarmFile(2)).startsWith("7\r\n20\r\n" + comment + "\r\n"));
        QCOMPARE(Messages().Texts(), QStringList());
    }
};

PLENDRA_TEST_MAIN(WholeTextsTest)
#include "whole_texts_test.moc"
