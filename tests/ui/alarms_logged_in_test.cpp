/*
 * Drives the alarm clocks, calendar signals and quick alarm window of a logged-in program and
 * checks what the user sees, hears and finds stored. A case puts an alarm file or a calendar entry
 * in place, sets the program's clock, calls Main().Tick() and then reads the notification window,
 * the recorded sound and the stored data. Each case stops the tick timer first, so a signal can
 * appear only on a tick the test makes itself. Two of the cases repeat the tick thousands of times
 * and compare the process's open files or heap before and after.
 */
#include "alarms/alarms_form.h"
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
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QtTest>

#include <malloc.h>

using namespace plendra;
using namespace plendra::test;

namespace {

// The number of file descriptors this process has open.
int OpenFileCount() {
    // QDir::System is needed because many descriptors are links to sockets or pipes, which Qt
    // treats as broken links and leaves out of a plain listing.
    return int(QDir(QStringLiteral("/proc/self/fd"))
                   .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)
                   .size());
}

// The bytes this process holds allocated on its heap (small blocks and mapped large ones).
std::size_t HeapInUse() {
    // mallinfo2 reports its figures as size_t, where the older mallinfo has int fields that wrap
    // on a large heap.
    const struct mallinfo2 heap = ::mallinfo2();
    // The two figures don't overlap: uordblks counts blocks in use inside the arenas, hblkhd the
    // blocks given their own mapping.
    return heap.uordblks + heap.hblkhd;
}

}  // namespace

// The logged-in cases: the sounds of header lines 50 and 51, and the quick alarm window.
class AlarmsLoggedInTest : public LoggedInTest {
    Q_OBJECT

    TForm12& Notification() { return Program().Windows().Notification(); }
    TForm17& Quick() { return Program().Windows().QuickAlarm(); }
    // The radio buttons are named B1 to B5, after the alarm clock each one selects.
    QRadioButton& Radio(int clock) {
        return Control<QRadioButton>(Quick(), QStringLiteral("B%1").arg(clock));
    }
    QLineEdit& Field(const char* name) {
        return Control<QLineEdit>(Quick(), QString::fromLatin1(name));
    }

    // A calendar entry with its signal at hour:minute today (2026-12-21), signal on.
    void AddSignal(RecordNumber number, const QString& hour, const QString& minute) {
        Program().AddRecord(RecordKind::Calendar, number,
                            {"21", "12", "2026", "Работа", "Офис", "Созвон", "10", "30", "11", "0",
                             "n", hour, minute, "1", "21", "12", "2026"});
    }
    QString NotificationText(const char* control) {
        return Control<QLineEdit>(Notification(), QString::fromLatin1(control)).text();
    }
    // In the notification Button1 switches the signal off and Button2 snoozes it. The quick alarm
    // window uses the same names for saving and cancelling, so those presses look the button up in
    // Quick() instead.
    void Press(const char* button) {
        Control<QPushButton>(Notification(), QString::fromLatin1(button)).click();
    }
    // Moves the program's clock only. Nothing rings until the next Tick() compares the new time.
    void At(int hour, int minute, int second = 0) {
        Program().services.clock.Set(QDateTime(QDate(2026, 12, 21), QTime(hour, minute, second)));
    }

  private slots:
    // Every tick opens and reads the alarm files (good, damaged, empty and missing ones) and
    // walks the calendar entries; ten thousand of them leave no file open.
    void tenThousandTicksLeaveNoFileOpen() {
        Main().TickTimer().stop();
        // Files 1 to 4 are the good, damaged, empty and missing ones, in that order.
        Program().folder.Write(AlarmFile(1), Alarm("23", "59", "поздно", "1"));
        Program().folder.Write(AlarmFile(2), "x\r\n\xFF\r\n");
        Program().folder.Write(AlarmFile(3), QByteArray());
        QFile::remove(Program().folder.File(AlarmFile(4)));
        AddSignal(7, "23", "59");
        // The first tick comes before the baseline count, so a descriptor that is opened once and
        // kept doesn't pass for a leak.
        Main().Tick();
        const int before = OpenFileCount();
        QVERIFY(before > 0);
        for (int tick = 0; tick < 10000; ++tick) {
            // Ten thousand seconds from 10:00 end at 12:46:40, far short of the 23:59 signals, so
            // the notification must still be hidden after the loop.
            Program().services.clock.Advance(1);
            Main().Tick();
        }
        QVERIFY(!Notification().isVisible());
        QCOMPARE(OpenFileCount(), before);
    }

    // The notification stays up until it is dismissed: an hour of ticks with it shown (in the
    // due minute every tick fills it again, then it just stands) leaves the heap as it was
    // after the first two minutes.
    void anHourWithTheNotificationUpDoesNotGrowMemory() {
#ifdef __SANITIZE_ADDRESS__
        QSKIP("the sanitizer's allocator keeps the freed blocks aside and has no heap figures");
#endif
        Main().TickTimer().stop();
        Program().folder.Write(AlarmFile(1), Alarm("10", "0", "утро", "1"));
        AddSignal(7, "10", "0");
        At(10, 0);
        const auto tick = [this](int seconds) {
            for (int second = 0; second < seconds; ++second) {
                Program().services.clock.Advance(1);
                Main().Tick();
                // What the event loop does between two ticks: paint, deliver, delete.
                QCoreApplication::processEvents();
                // processEvents() leaves deferred deletions pending when it is called outside an
                // event loop. Without this line, objects released with deleteLater() would pile up
                // and be measured as growth.
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            }
        };
        Main().Tick();
        QVERIFY(Notification().isVisible());
        // The first 59 of these ticks fall in the due minute and the 60th reaches 10:01, so the
        // baseline is taken after the refilling has ended.
        tick(120);
        const std::size_t warm = HeapInUse();
        tick(3600 - 120);
        const std::size_t hour = HeapInUse();
        QVERIFY(Notification().isVisible());
        qInfo("heap after warm-up %zu, after the hour %zu", warm, hour);
        // A leak of a few bytes a tick would show as kilobytes; what stays is the allocator's
        // noise.
        QVERIFY2(hour < warm + 16 * 1024,
                 qPrintable(QStringLiteral("%1 bytes more").arg(qint64(hour) - qint64(warm))));
    }

    void aDueCalendarSignalShowsItsEntry() {
        Main().TickTimer().stop();
        AddSignal(7, "10", "0");
        Program().EditDatabase([](DatabaseText& text) { text.SetLine(51, "/sounds/signal.wav"); });
        Main().Tick();

        QVERIFY(Notification().isVisible());
        QCOMPARE(NotificationText("Type"), QStringLiteral("c"));
        QCOMPARE(NotificationText("number"), QStringLiteral("7"));
        // Times appear as they are stored, without padding: minute "0" gives 11:0 and 10:0.
        QCOMPARE(Control<QPlainTextEdit>(Notification(), QStringLiteral("Comm")).toPlainText(),
                 QStringLiteral("Сигнал:\n21.12.2026\nКатегория: Работа\nМесто: Офис\n"
                                "Начало в 10:30, конец в 11:0\nСозвон\nВремя сигнала: 10:0"));
        QCOMPARE(Program().services.sound.playing, QStringLiteral("/sounds/signal.wav"));
        QVERIFY(!Main().isEnabled());

        // Alarm clocks come first, so the calendar signal is the one shown.
        Program().folder.Write(AlarmFile(1), Alarm("10", "00", "c", "1"));
        // Both signals are due at 10:00. The alarm clock fills the window first and the calendar
        // entry then replaces it, so the number stays 7 and not al1.
        Main().Tick();
        QCOMPARE(NotificationText("number"), QStringLiteral("7"));
        Notification().close();
        QVERIFY(Main().isEnabled());
    }

    void switchingACalendarSignalOffIsSaved() {
        Main().TickTimer().stop();
        AddSignal(7, "10", "0");
        Main().Tick();
        Press("Button1");

        QVERIFY(!Notification().isVisible());
        QCOMPARE(Program().RecordBlock(RecordKind::Calendar, 7).at(15), QStringLiteral("0"));
        QCOMPARE(SavedDatabase(), Main().Database().Lines());
        // The clock still stands in the due minute, so only the cleared switch keeps this tick
        // quiet.
        Main().Tick();
        QVERIFY(!Notification().isVisible());
        QVERIFY(Messages().Boxes().empty());
    }

    void snoozingACalendarSignalMovesItAndSaves() {
        Main().TickTimer().stop();
        AddSignal(7, "10", "0");
        Main().Tick();
        Press("Button2");

        QVERIFY(!Notification().isVisible());
        const QStringList block = Program().RecordBlock(RecordKind::Calendar, 7);
        QCOMPARE(block.at(13), QStringLiteral("10"));
        // 10:00 plus five minutes is stored as "10" and "5", without a leading zero, and the
        // switch stays on.
        QCOMPARE(block.at(14), QStringLiteral("5"));
        QCOMPARE(block.at(15), QStringLiteral("1"));
        QCOMPARE(SavedDatabase(), Main().Database().Lines());
        Main().Tick();
        QVERIFY(!Notification().isVisible());
        // Thirty seconds into the new minute still counts as due, because the signal has no
        // seconds.
        At(10, 5, 30);
        Main().Tick();
        QVERIFY(Notification().isVisible());
        Notification().close();
    }

    void anEntryWithoutASignalMinuteNeverRings() {
        Main().TickTimer().stop();
        // The clock is at 10:00, so an empty minute read as 0 would ring here.
        AddSignal(7, "10", "");
        Main().Tick();
        QVERIFY(!Notification().isVisible());
    }

    void theAlarmSoundIsHeaderLine50() {
        Main().TickTimer().stop();
        Program().folder.Write(AlarmFile(1), Alarm("10", "00", "c", "1"));
        Main().Tick();
        QCOMPARE(Program().services.sound.playing,
                 QDir(Program().folder.Path()).filePath(QStringLiteral("alarm.wav")));
        Notification().close();

        Program().EditDatabase([](DatabaseText& text) {
            text.SetLine(50, "/sounds/ring.wav");
            text.SetLine(51, "/sounds/other.wav");
        });
        Main().Tick();
        QCOMPARE(Program().services.sound.playing, QStringLiteral("/sounds/ring.wav"));
        Notification().close();
        QVERIFY(Main().isEnabled());
    }

    void quickAlarmOffersTheFreeAlarms() {
        Main().TickTimer().stop();
        // 7:00 has already passed today, yet the alarm counts as in use: the stored switch
        // decides, not the time.
        Program().folder.Write(AlarmFile(2), Alarm("7", "00", "Подъём", "1"));
        // Snoozed past midnight: rings at 0:03, so it is in use.
        Program().folder.Write(AlarmFile(3), Alarm("0", "3", "snoozed", "1"));
        Program().folder.Write(AlarmFile(4), Alarm("7", "30", "switched off", "0"));
        Control<QAction>(Main(), QStringLiteral("SetAlarm")).trigger();

        QVERIFY(Quick().isVisible());
        QCOMPARE(Quick().windowTitle(), QStringLiteral("Установка будильника"));
        QVERIFY(!Main().isEnabled());
        for (int clock : {2, 3}) {
            QVERIFY(!Radio(clock).isEnabled());
        }
        for (int clock : {1, 4, 5}) {
            QVERIFY(Radio(clock).isEnabled());
        }
        // Ticking ShowAct makes the alarms in use selectable too, and choosing one loads its
        // stored time and comment.
        auto& showAct = Control<QCheckBox>(Quick(), QStringLiteral("ShowAct"));
        showAct.click();
        QVERIFY(Radio(2).isEnabled());
        Radio(2).click();
        QCOMPARE(Field("H").text(), QStringLiteral("7"));
        QCOMPARE(Field("M").text(), QStringLiteral("00"));
        QCOMPARE(Field("C").text(), QStringLiteral("Подъём"));
        // A free alarm leaves the fields as they are, its stored time too.
        Radio(4).click();
        QCOMPARE(Field("H").text(), QStringLiteral("7"));
        QCOMPARE(Field("M").text(), QStringLiteral("00"));

        showAct.click();
        QVERIFY(!Radio(2).isEnabled());
        // Alarm 4 was the one selected, and it is free, but unticking ShowAct clears the selection
        // all the same.
        for (int clock = 1; clock <= 5; ++clock) {
            QVERIFY(!Radio(clock).isChecked());
        }

        Control<QPushButton>(Quick(), QStringLiteral("Button2")).click();
        QVERIFY(!Quick().isVisible());
        QVERIFY(Main().isEnabled());
        QVERIFY(Field("H").text().isEmpty());
        QVERIFY(Messages().Boxes().empty());
    }

    void quickAlarmSavesAnAlarmThatRings() {
        Main().TickTimer().stop();
        Control<QAction>(Main(), QStringLiteral("SetAlarm")).trigger();
        Control<QPushButton>(Quick(), QStringLiteral("Button1")).click();
        QCOMPARE(Messages().Texts(), QStringList{"Не выбран будильник."});
        Radio(5).click();
        Field("H").setText(QStringLiteral("0"));
        Control<QPushButton>(Quick(), QStringLiteral("Button1")).click();
        // Texts() collects every message so far, so the first refusal is still in the list. An
        // hour without a minute isn't enough, and the refused save leaves both the window and the
        // file as they were.
        QCOMPARE(Messages().Texts(),
                 (QStringList{"Не выбран будильник.", "Не заполнены поля времени."}));
        QVERIFY(Quick().isVisible());
        QCOMPARE(Program().folder.Read(AlarmFile(5)), kAlarmOff);

        // A time still ahead today is stored switched on as well.
        Field("M").setText(QStringLiteral("0"));
        Field("C").setText(QStringLiteral("полночь"));
        Control<QPushButton>(Quick(), QStringLiteral("Button1")).click();
        QVERIFY(!Quick().isVisible());
        QVERIFY(Main().isEnabled());
        // This window pads the hour as well as the minute, so "0" and "0" become 00 and 00. The
        // comment is stored in cp1251, one byte per letter.
        QCOMPARE(Program().folder.Read(AlarmFile(5)),
                 QByteArray("00\r\n00\r\n\xEF\xEE\xEB\xED\xEE\xF7\xFC\r\n1\r\n"));

        // The clock tab shows it a second later.
        QTimer& trayAl = Control<QTimer>(Main(), QStringLiteral("TrayAl"));
        QVERIFY(trayAl.isActive());
        QVERIFY(Main().ClockPage().Alarm(5).hour->text().isEmpty());
        // The wait runs the event loop so that TrayAl can fire. It fires once: the page is filled
        // and the timer is inactive again.
        QTRY_COMPARE_WITH_TIMEOUT(Main().ClockPage().Alarm(5).hour->text(), QStringLiteral("00"),
                                  3000);
        QVERIFY(!trayAl.isActive());

        Program().services.clock.Set(QDateTime(QDate(2026, 12, 22), QTime(0, 0, 5)));
        Main().Tick();
        QVERIFY(Notification().isVisible());
        QCOMPARE(Control<QLineEdit>(Notification(), QStringLiteral("number")).text(),
                 QStringLiteral("al5"));
        Notification().close();
    }
};

PLENDRA_TEST_MAIN(AlarmsLoggedInTest)
#include "alarms_logged_in_test.moc"
