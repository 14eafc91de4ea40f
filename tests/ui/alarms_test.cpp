/*
 * Checks the five alarm clocks end to end without a login: the clock page that edits them, the
 * files that store them and the notification that rings them. A test writes alarm files, presses a
 * button or sets the clock and ticks by hand, then compares the page, the file, the recorded sound
 * and the message boxes. The page doesn't follow a file changed behind its back, so tests that
 * write files directly press Button15 when they need the page to show them. A tick needs no such
 * reload and works from the files.
 */
#include "alarms/alarms_form.h"
#include "alarms/alarms_form2.h"
#include "alarms/clock_page.h"
#include "alarms/fast_tray_alarm.h"
#include "app/main_form.h"
#include "support/legacy_bytes.h"
#include "support/program_fixture.h"
#include "support/test_environment.h"
#include "widgets/cp1251.h"

#include <QAction>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QtTest>

using namespace plendra;
using namespace plendra::test;

namespace {

// The program at 2026-12-21 10:00 with its tick stopped, so that only the test ticks.
struct AlarmProgram : ProgramFixture {
    // With the timer running, a real second passing inside a test could ring an alarm before the
    // test has set up its state.
    AlarmProgram() { Main().TickTimer().stop(); }

    ClockPage& Clocks() { return Main().ClockPage(); }
    TForm12& Notification() { return Windows().Notification(); }
    // The notification's three fields work together: Comm is the text shown, Type is "a" for an
    // alarm clock and "c" for a calendar entry, and Number names the source, such as al2 for alarm
    // 2.
    QString Comm() {
        return Control<QPlainTextEdit>(Notification(), QStringLiteral("Comm")).toPlainText();
    }
    QString Type() { return Control<QLineEdit>(Notification(), QStringLiteral("Type")).text(); }
    QString Number() { return Control<QLineEdit>(Notification(), QStringLiteral("number")).text(); }
    void Press(QWidget& window, const char* button) {
        Control<QPushButton>(window, QString::fromLatin1(button)).click();
    }
    void At(int hour, int minute, int second = 0) {
        services.clock.Set(QDateTime(QDate(2026, 12, 21), QTime(hour, minute, second)));
    }
    // The sound expected when no header names another one.
    QString StandardSound() { return QDir(folder.Path()).filePath(QStringLiteral("alarm.wav")); }
};

}  // namespace

// Every test builds its own program in a local variable, so alarm files, clock and messages never
// carry over from one test to the next.
class AlarmsTest : public QObject {
    Q_OBJECT

  private slots:

    void clockPageShowsTheStoredAlarms() {
        AlarmProgram program;
        program.folder.Write(AlarmFile(2), Alarm("7", "05", "Подъём", "1"));
        // A file that can't be read as an alarm is shown as switched off, like the unused ones,
        // and raises no message.
        program.folder.Write(AlarmFile(4), "broken");
        Control<QPushButton>(program.Main(), QStringLiteral("Button15")).click();

        const AlarmClockControls& two = program.Clocks().Alarm(2);
        QCOMPARE(two.hour->text(), QStringLiteral("7"));
        QCOMPARE(two.minute->text(), QStringLiteral("05"));
        QCOMPARE(two.comment->text(), QStringLiteral("Подъём"));
        QCOMPARE(two.status->text(), QStringLiteral("Вкл."));
        QCOMPARE(two.status->palette().color(QPalette::WindowText), QColor(0, 0x80, 0));
        for (int clock : {1, 3, 4, 5}) {
            const AlarmClockControls& off = program.Clocks().Alarm(clock);
            QVERIFY(off.hour->text().isEmpty());
            QCOMPARE(off.status->text(), QStringLiteral("Откл."));
            QCOMPARE(off.status->palette().color(QPalette::WindowText), QColor(0x80, 0, 0));
        }
        QVERIFY(program.services.messages.Boxes().empty());
    }

    void clockPageShowsTheAlarmsFromTheStart() {
        // The program is assembled by hand here because the file has to exist before the windows
        // are created. Nothing presses Button15, so the 6:30 can only come from the page's first
        // load.
        TempProgramFolder folder;
        folder.Write(AlarmFile(5), Alarm("6", "30", "", "1"));
        TestServices services(folder.Path(), QDateTime(QDate(2026, 12, 21), QTime(10, 0)));
        ProgramWindows windows(services.services);
        QCOMPARE(windows.Main().ClockPage().Alarm(5).hour->text(), QStringLiteral("6"));
        QCOMPARE(windows.Main().ClockPage().Alarm(5).status->text(), QStringLiteral("Вкл."));
    }

    void setAlarmWritesTheTypedTime() {
        AlarmProgram program;
        const AlarmClockControls& three = program.Clocks().Alarm(3);
        three.hour->setText(QStringLiteral("7"));
        three.minute->setText(QStringLiteral("0"));
        three.comment->setText(QStringLiteral("Зарядка"));
        three.set->click();

        // The hour is stored as typed and only the minute is padded, so "7" and "0" become 7 and
        // 00. The page then shows the padded minute too.
        QCOMPARE(program.folder.Read(AlarmFile(3)),
                 QByteArray("7\r\n00\r\n\xC7\xE0\xF0\xFF\xE4\xEA\xE0\r\n1\r\n"));
        QCOMPARE(three.minute->text(), QStringLiteral("00"));
        QCOMPARE(three.status->text(), QStringLiteral("Вкл."));
        QVERIFY(program.services.messages.Boxes().empty());
    }

    void setAlarmWithoutATimeShowsTheStoredValuesAgain() {
        AlarmProgram program;
        program.folder.Write(AlarmFile(1), Alarm("6", "15", "old", "1"));
        const AlarmClockControls& one = program.Clocks().Alarm(1);
        one.hour->clear();
        one.minute->setText(QStringLiteral("20"));
        // An unsaved hour in another group, there to show how far the reload after the refusal
        // reaches.
        program.Clocks().Alarm(2).hour->setText(QStringLiteral("9"));
        one.set->click();

        // The empty hour blocks the save, so alarm 1 keeps 6:15 on disk and the typed minute 20 is
        // replaced by the stored 15.
        QCOMPARE(program.services.messages.Texts(), QStringList{"Не заполнены поля времени."});
        QCOMPARE(program.folder.Read(AlarmFile(1)), Alarm("6", "15", "old", "1"));
        QCOMPARE(one.hour->text(), QStringLiteral("6"));
        QCOMPARE(one.minute->text(), QStringLiteral("15"));
        // All five groups show their files again.
        QVERIFY(program.Clocks().Alarm(2).hour->text().isEmpty());
    }

    void setAlarmRefusesACommentThatCannotBeStored() {
        AlarmProgram program;
        const AlarmClockControls& one = program.Clocks().Alarm(1);
        one.hour->setText(QStringLiteral("8"));
        one.minute->setText(QStringLiteral("30"));
        // These characters have no code in cp1251, the encoding of the alarm files.
        one.comment->setText(QStringLiteral("時計"));
        one.set->click();
        QCOMPARE(program.services.messages.Texts(),
                 QStringList{"Текст содержит символы, которые нельзя сохранить: 時計."});
        // Nothing is written, not even the valid time. Unlike the refusal for a missing time, this
        // one keeps what was typed, so the user can correct the comment.
        QCOMPARE(program.folder.Read(AlarmFile(1)), kAlarmOff);
        QCOMPARE(one.hour->text(), QStringLiteral("8"));
    }

    void timeEditsTakeDigitsAndCorrectTooLargeValues() {
        AlarmProgram program;
        QLineEdit& hour = *program.Clocks().Alarm(1).hour;
        QLineEdit& minute = *program.Clocks().Alarm(1).minute;
        // A value above the range becomes the largest allowed one: 30 turns into 23 for the hour,
        // 75 into 59 for the minute.
        Type(hour, QStringLiteral("30"));
        QCOMPARE(hour.text(), QStringLiteral("23"));
        Type(minute, QStringLiteral("75"));
        QCOMPARE(minute.text(), QStringLiteral("59"));
        // The field holds 59, already two characters, so it must be emptied to make room for the
        // next input. Of a5b only the digit is taken.
        minute.clear();
        Type(minute, QStringLiteral("a5b"));
        QCOMPARE(minute.text(), QStringLiteral("5"));
        // Typing stops at two characters.
        hour.clear();
        Type(hour, QStringLiteral("123"));
        QCOMPARE(hour.text(), QStringLiteral("12"));
    }

    void switchingOffEmptiesTheGroup() {
        AlarmProgram program;
        for (int clock = 1; clock <= 5; ++clock) {
            program.folder.Write(AlarmFile(clock), Alarm("6", "15", "c", "1"));
        }
        Control<QPushButton>(program.Main(), QStringLiteral("Button15")).click();

        // The three ways to switch off are tried from narrow to wide: the button of group 3, the
        // menu action for alarm 1, then the action for all five. Each check in between relies on
        // the alarms not yet touched still being on.
        program.Clocks().Alarm(3).switchOff->click();
        QCOMPARE(program.folder.Read(AlarmFile(3)), kAlarmOff);
        QVERIFY(program.Clocks().Alarm(3).comment->text().isEmpty());
        QCOMPARE(program.Clocks().Alarm(3).status->text(), QStringLiteral("Откл."));

        Control<QAction>(program.Main(), QStringLiteral("N111")).trigger();
        QCOMPARE(program.folder.Read(AlarmFile(1)), kAlarmOff);
        // Alarm 2 keeps its time, so N111 acts on alarm 1 alone.
        QCOMPARE(program.folder.Read(AlarmFile(2)), Alarm("6", "15", "c", "1"));

        // "Выкл. все" of the hidden tray submenu.
        Control<QAction>(program.Main(), QStringLiteral("N64")).trigger();
        for (int clock = 1; clock <= 5; ++clock) {
            QCOMPARE(program.folder.Read(AlarmFile(clock)), kAlarmOff);
            QCOMPARE(program.Clocks().Alarm(clock).status->text(), QStringLiteral("Откл."));
        }
        QVERIFY(program.services.messages.Boxes().empty());
    }

    void aFailedWriteShowsTheErrorAndLeavesThePage() {
        AlarmProgram program;
        program.folder.Write(AlarmFile(2), Alarm("6", "15", "c", "1"));
        Control<QPushButton>(program.Main(), QStringLiteral("Button15")).click();
        // A folder in the file's place cannot be replaced.
        QFile::remove(program.folder.File(AlarmFile(2)));
        QDir(program.folder.Path()).mkpath(AlarmFile(2) + QStringLiteral("/inside"));

        program.Clocks().Alarm(2).switchOff->click();
        QCOMPARE(program.services.messages.Boxes().size(), size_t(1));
        QCOMPARE(program.services.messages.Boxes()[0].kind, ScriptedMessages::Kind::Error);
        // The page still shows the alarm as on at 6:15, so a switch-off that didn't reach the disk
        // isn't displayed as done.
        QCOMPARE(program.Clocks().Alarm(2).hour->text(), QStringLiteral("6"));
        QCOMPARE(program.Clocks().Alarm(2).status->text(), QStringLiteral("Вкл."));
    }

    void aDueAlarmShowsTheNotificationWithItsSound() {
        AlarmProgram program;
        program.folder.Write(AlarmFile(2), Alarm("10", "00", "Чай", "1"));
        // Forty seconds into the minute is still due: hour and minute are compared, seconds are
        // not.
        program.At(10, 0, 40);
        program.Main().Tick();

        QVERIFY(program.Notification().isVisible());
        QCOMPARE(program.Notification().windowTitle(), QStringLiteral("Сигнал"));
        QCOMPARE(program.Comm(), QStringLiteral("Сигнал будильника:\n10:00\nКомментарий:\nЧай"));
        QCOMPARE(program.Type(), QStringLiteral("a"));
        QCOMPARE(program.Number(), QStringLiteral("al2"));
        // Before the login there is no header: the standard sound.
        QCOMPARE(program.services.sound.playing, program.StandardSound());
        QVERIFY(!program.Main().isEnabled());

        // A minute later nothing rings.
        program.Press(program.Notification(), "Button2");
        // Button2 has just snoozed the alarm to 10:05, so 10:00 is written back. Otherwise the
        // quiet tick at 10:01 would only show that the snoozed time hasn't come yet.
        program.folder.Write(AlarmFile(2), Alarm("10", "00", "Чай", "1"));
        program.At(10, 1, 0);
        program.Main().Tick();
        QVERIFY(!program.Notification().isVisible());
    }

    void switchOffEndsTheAlarmForGood() {
        AlarmProgram program;
        program.folder.Write(AlarmFile(4), Alarm("10", "00", "c", "1"));
        // Without a login the main window starts disabled. It is enabled here so that the check
        // after the button press can tell that the notification gave this state back.
        program.Main().setEnabled(true);
        program.Main().Tick();
        QVERIFY(program.Notification().isVisible());

        program.Press(program.Notification(), "Button1");
        QVERIFY(!program.Notification().isVisible());
        // playing has no value while nothing is sounding.
        QVERIFY(!program.services.sound.playing);
        QVERIFY(program.Main().isEnabled());
        QCOMPARE(program.folder.Read(AlarmFile(4)), kAlarmOff);
        QCOMPARE(program.Clocks().Alarm(4).status->text(), QStringLiteral("Откл."));
        // The time is still 10:00, so the alarm stays quiet only because its file was switched
        // off.
        program.Main().Tick();
        QVERIFY(!program.Notification().isVisible());
    }

    void snoozeMovesTheAlarmFiveMinutes() {
        AlarmProgram program;
        program.folder.Write(AlarmFile(1), Alarm("23", "58", "late", "1"));
        program.At(23, 58, 10);
        program.Main().Tick();
        program.Press(program.Notification(), "Button2");

        QVERIFY(!program.Notification().isVisible());
        // 23:58 plus five minutes wraps past midnight to 0:03, stored without leading zeros, and
        // the alarm stays on.
        QCOMPARE(program.folder.Read(AlarmFile(1)), Alarm("0", "3", "late", "1"));
        QCOMPARE(program.Clocks().Alarm(1).hour->text(), QStringLiteral("0"));
        QCOMPARE(program.Clocks().Alarm(1).minute->text(), QStringLiteral("3"));
        program.Main().Tick();
        QVERIFY(!program.Notification().isVisible());
        // The date stays 21 December, so the clock in fact goes back. The alarm rings all the
        // same, because its file holds a time and no date.
        program.At(0, 3, 0);
        program.Main().Tick();
        QVERIFY(program.Notification().isVisible());
    }

    void theCloseBoxOnlyHidesUntilTheMinuteIsOver() {
        AlarmProgram program;
        program.folder.Write(AlarmFile(3), Alarm("10", "00", "c", "1"));
        program.Main().Tick();
        program.Notification().close();
        QVERIFY(!program.services.sound.playing);
        // Closing the window neither snoozes nor switches off. The alarm is left as stored and is
        // due again on any tick up to 10:00:59.
        QCOMPARE(program.folder.Read(AlarmFile(3)), Alarm("10", "00", "c", "1"));

        program.At(10, 0, 59);
        program.Main().Tick();
        QVERIFY(program.Notification().isVisible());
        QCOMPARE(program.services.sound.playing, program.StandardSound());

        program.Notification().close();
        program.At(10, 1, 0);
        program.Main().Tick();
        QVERIFY(!program.Notification().isVisible());
    }

    void theLastDueAlarmIsTheOneShownAndActedOn() {
        AlarmProgram program;
        program.folder.Write(AlarmFile(1), Alarm("10", "0", "first", "1"));
        program.folder.Write(AlarmFile(2), Alarm("10", "00", "second", "1"));
        program.folder.Write(AlarmFile(5), Alarm("10", "00", "off", "0"));
        // Alarms 1 and 2 are both due, since minute "0" and minute "00" mean the same, while alarm
        // 5 is switched off. The later one replaces the earlier in the window, so al2 is shown.
        program.Main().Tick();
        QCOMPARE(program.Number(), QStringLiteral("al2"));
        QVERIFY(program.Comm().endsWith(QStringLiteral("second")));

        // The button acts on the alarm named in the window, so alarm 1 stays on and takes its
        // place at the next tick.
        program.Press(program.Notification(), "Button1");
        QCOMPARE(program.folder.Read(AlarmFile(2)), kAlarmOff);
        QCOMPARE(program.folder.Read(AlarmFile(1)), Alarm("10", "0", "first", "1"));
        program.Main().Tick();
        QCOMPARE(program.Number(), QStringLiteral("al1"));
    }

    void theMainWindowGetsBackTheStateItHad() {
        AlarmProgram program;
        program.folder.Write(AlarmFile(1), Alarm("10", "00", "c", "1"));
        // Before the login the main window is disabled behind the login window.
        program.Main().setEnabled(false);
        // The window was disabled when the notification appeared, so closing must leave it
        // disabled and not simply enable it.
        program.Main().Tick();
        program.Notification().close();
        QVERIFY(!program.Main().isEnabled());

        // The login enables it while the notification is shown: it stays disabled until the
        // notification hides, and is enabled then.
        program.Main().Tick();
        program.Main().setEnabled(true);
        QVERIFY(!program.Main().isEnabled());
        program.Notification().close();
        QVERIFY(program.Main().isEnabled());
    }

    void theTimerTicksEverySecond() {
        // The plain fixture is used because AlarmProgram stops the timer under test. The program's
        // clock stays at 10:00 while real seconds pass, so the alarm is due at whichever tick
        // comes first.
        ProgramFixture program;
        QTimer& timer = Control<QTimer>(program.Main(), QStringLiteral("Timer1"));
        QVERIFY(timer.isActive());
        QCOMPARE(timer.interval(), 1000);
        program.folder.Write(AlarmFile(5), Alarm("10", "00", "c", "1"));
        // Three seconds leave room for a late first tick of the one-second timer.
        QTRY_VERIFY_WITH_TIMEOUT(program.Windows().Notification().isVisible(), 3000);
        program.Windows().Notification().close();
    }

    void secondAlarmWindowPlaysTheStandardSound() {
        AlarmProgram program;
        TForm13& second = program.Windows().SecondAlarm();
        // Showing the window is enough to start the sound; no tick or alarm file is involved.
        // Button1 hides it and stops the sound.
        second.show();
        QCOMPARE(program.services.sound.playing, program.StandardSound());
        program.Press(second, "Button1");
        QVERIFY(!second.isVisible());
        QVERIFY(!program.services.sound.playing);
    }
};

PLENDRA_TEST_MAIN(AlarmsTest)
#include "alarms_test.moc"
