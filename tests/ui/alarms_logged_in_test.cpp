#include "alarms/alarms_form.h"
#include "alarms/clock_page.h"
#include "alarms/fast_tray_alarm.h"
#include "app/main_form.h"
#include "support/program_fixture.h"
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

// An alarm file's bytes; the comment in Windows-1251.
QByteArray Alarm(const char* hour, const char* minute, const QString& comment, const char* on) {
    return QByteArray(hour) + "\r\n" + minute + "\r\n" +
           QByteArray::fromStdString(ToCp1251(comment)) + "\r\n" + on + "\r\n";
}

const QByteArray kOff = "0\r\n0\r\n0\r\n0\r\n";

// The number of file descriptors this process has open.
int OpenFileCount() {
    return int(QDir(QStringLiteral("/proc/self/fd"))
                   .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)
                   .size());
}

// The bytes this process holds allocated on its heap (small blocks and mapped large ones).
std::size_t HeapInUse() {
    const struct mallinfo2 heap = ::mallinfo2();
    return heap.uordblks + heap.hblkhd;
}

QString AlarmFile(int clock) {
    return QStringLiteral("alarms/alarm%1.al").arg(clock);
}

}  // namespace

// The logged-in cases: the sounds of header lines 50 and 51, and the quick alarm window.
class AlarmsLoggedInTest : public LoggedInTest {
    Q_OBJECT

    TForm12& notification() { return program().windows().notification(); }
    TForm17& quick() { return program().windows().quickAlarm(); }
    QRadioButton& radio(int clock) {
        return Control<QRadioButton>(quick(), QStringLiteral("B%1").arg(clock));
    }
    QLineEdit& field(const char* name) {
        return Control<QLineEdit>(quick(), QString::fromLatin1(name));
    }

    // A calendar entry with its signal at hour:minute today (2026-12-21), signal on.
    void AddSignal(RecordNumber number, const QString& hour, const QString& minute) {
        program().AddRecord(RecordKind::Calendar, number,
                            {"21", "12", "2026", "Работа", "Офис", "Созвон", "10", "30", "11", "0",
                             "n", hour, minute, "1", "21", "12", "2026"});
    }
    QString NotificationText(const char* control) {
        return Control<QLineEdit>(notification(), QString::fromLatin1(control)).text();
    }
    void Press(const char* button) {
        Control<QPushButton>(notification(), QString::fromLatin1(button)).click();
    }
    void At(int hour, int minute, int second = 0) {
        program().services.clock.Set(QDateTime(QDate(2026, 12, 21), QTime(hour, minute, second)));
    }

  private slots:
    // Every tick opens and reads the alarm files (good, damaged, empty and missing ones) and
    // walks the calendar entries; ten thousand of them leave no file open.
    void tenThousandTicksLeaveNoFileOpen() {
        main().tickTimer().stop();
        program().folder.write(AlarmFile(1), Alarm("23", "59", "поздно", "1"));
        program().folder.write(AlarmFile(2), "x\r\n\xFF\r\n");
        program().folder.write(AlarmFile(3), QByteArray());
        QFile::remove(program().folder.file(AlarmFile(4)));
        AddSignal(7, "23", "59");
        main().Tick();
        const int before = OpenFileCount();
        QVERIFY(before > 0);
        for (int tick = 0; tick < 10000; ++tick) {
            program().services.clock.Advance(1);
            main().Tick();
        }
        QVERIFY(!notification().isVisible());
        QCOMPARE(OpenFileCount(), before);
    }

    // The notification stays up until it is dismissed: an hour of ticks with it shown (in the
    // due minute every tick fills it again, then it just stands) leaves the heap as it was
    // after the first two minutes.
    void anHourWithTheNotificationUpDoesNotGrowMemory() {
#ifdef __SANITIZE_ADDRESS__
        QSKIP("the sanitizer's allocator keeps the freed blocks aside and has no heap figures");
#endif
        main().tickTimer().stop();
        program().folder.write(AlarmFile(1), Alarm("10", "0", "утро", "1"));
        AddSignal(7, "10", "0");
        At(10, 0);
        const auto tick = [this](int seconds) {
            for (int second = 0; second < seconds; ++second) {
                program().services.clock.Advance(1);
                main().Tick();
                // What the event loop does between two ticks: paint, deliver, delete.
                QCoreApplication::processEvents();
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            }
        };
        main().Tick();
        QVERIFY(notification().isVisible());
        tick(120);
        const std::size_t warm = HeapInUse();
        tick(3600 - 120);
        const std::size_t hour = HeapInUse();
        QVERIFY(notification().isVisible());
        qInfo("heap after warm-up %zu, after the hour %zu", warm, hour);
        // A leak of a few bytes a tick would show as kilobytes; what stays is the allocator's
        // noise.
        QVERIFY2(hour < warm + 16 * 1024,
                 qPrintable(QStringLiteral("%1 bytes more").arg(qint64(hour) - qint64(warm))));
    }

    void aDueCalendarSignalShowsItsEntry() {
        main().tickTimer().stop();
        AddSignal(7, "10", "0");
        main().Database().SetLine(51, "/sounds/signal.wav");
        main().Tick();

        QVERIFY(notification().isVisible());
        QCOMPARE(NotificationText("Type"), QStringLiteral("c"));
        QCOMPARE(NotificationText("number"), QStringLiteral("7"));
        QCOMPARE(Control<QPlainTextEdit>(notification(), QStringLiteral("Comm")).toPlainText(),
                 QStringLiteral("Сигнал:\n21.12.2026\nКатегория: Работа\nМесто: Офис\n"
                                "Начало в 10:30, конец в 11:0\nСозвон\nВремя сигнала: 10:0"));
        QCOMPARE(program().services.sound.playing, QStringLiteral("/sounds/signal.wav"));
        QVERIFY(!main().isEnabled());

        // Alarm clocks come first, so the calendar signal is the one shown.
        program().folder.write(AlarmFile(1), Alarm("10", "00", "c", "1"));
        main().Tick();
        QCOMPARE(NotificationText("number"), QStringLiteral("7"));
        notification().close();
        QVERIFY(main().isEnabled());
    }

    void switchingACalendarSignalOffIsSaved() {
        main().tickTimer().stop();
        AddSignal(7, "10", "0");
        main().Tick();
        Press("Button1");

        QVERIFY(!notification().isVisible());
        QCOMPARE(program().RecordBlock(RecordKind::Calendar, 7).at(15), QStringLiteral("0"));
        QCOMPARE(SavedDatabase(), main().Database().Lines());
        main().Tick();
        QVERIFY(!notification().isVisible());
        QVERIFY(messages().boxes().empty());
    }

    void snoozingACalendarSignalMovesItAndSaves() {
        main().tickTimer().stop();
        AddSignal(7, "10", "0");
        main().Tick();
        Press("Button2");

        QVERIFY(!notification().isVisible());
        const QStringList block = program().RecordBlock(RecordKind::Calendar, 7);
        QCOMPARE(block.at(13), QStringLiteral("10"));
        QCOMPARE(block.at(14), QStringLiteral("5"));
        QCOMPARE(block.at(15), QStringLiteral("1"));
        QCOMPARE(SavedDatabase(), main().Database().Lines());
        main().Tick();
        QVERIFY(!notification().isVisible());
        At(10, 5, 30);
        main().Tick();
        QVERIFY(notification().isVisible());
        notification().close();
    }

    void anEntryWithoutASignalMinuteNeverRings() {
        main().tickTimer().stop();
        AddSignal(7, "10", "");
        main().Tick();
        QVERIFY(!notification().isVisible());
    }

    void theAlarmSoundIsHeaderLine50() {
        main().tickTimer().stop();
        program().folder.write(AlarmFile(1), Alarm("10", "00", "c", "1"));
        main().Tick();
        QCOMPARE(program().services.sound.playing,
                 QDir(program().folder.path()).filePath(QStringLiteral("alarm.wav")));
        notification().close();

        main().Database().SetLine(50, "/sounds/ring.wav");
        main().Database().SetLine(51, "/sounds/other.wav");
        main().Tick();
        QCOMPARE(program().services.sound.playing, QStringLiteral("/sounds/ring.wav"));
        notification().close();
        QVERIFY(main().isEnabled());
    }

    void quickAlarmOffersTheFreeAlarms() {
        main().tickTimer().stop();
        program().folder.write(AlarmFile(2), Alarm("7", "00", "Подъём", "1"));
        program().folder.write(AlarmFile(3), Alarm("7", "0", "zero minute", "1"));
        Control<QAction>(main(), QStringLiteral("SetAlarm")).trigger();

        QVERIFY(quick().isVisible());
        QCOMPARE(quick().windowTitle(), QStringLiteral("Установка будильника"));
        QVERIFY(!main().isEnabled());
        QVERIFY(!radio(2).isEnabled());
        for (int clock : {1, 3, 4, 5}) {
            QVERIFY(radio(clock).isEnabled());
        }
        auto& showAct = Control<QCheckBox>(quick(), QStringLiteral("ShowAct"));
        showAct.click();
        QVERIFY(radio(2).isEnabled());
        radio(2).click();
        QCOMPARE(field("H").text(), QStringLiteral("7"));
        QCOMPARE(field("M").text(), QStringLiteral("00"));
        QCOMPARE(field("C").text(), QStringLiteral("Подъём"));
        // A free alarm leaves the fields as they are.
        radio(4).click();
        QCOMPARE(field("H").text(), QStringLiteral("7"));

        showAct.click();
        QVERIFY(!radio(2).isEnabled());
        for (int clock = 1; clock <= 5; ++clock) {
            QVERIFY(!radio(clock).isChecked());
        }

        Control<QPushButton>(quick(), QStringLiteral("Button2")).click();
        QVERIFY(!quick().isVisible());
        QVERIFY(main().isEnabled());
        QVERIFY(field("H").text().isEmpty());
        QVERIFY(messages().boxes().empty());
    }

    void quickAlarmSavesAnAlarmThatRings() {
        main().tickTimer().stop();
        Control<QAction>(main(), QStringLiteral("SetAlarm")).trigger();
        Control<QPushButton>(quick(), QStringLiteral("Button1")).click();
        QCOMPARE(messages().texts(), QStringList{"Не выбран будильник."});
        radio(5).click();
        field("H").setText(QStringLiteral("0"));
        Control<QPushButton>(quick(), QStringLiteral("Button1")).click();
        QCOMPARE(messages().texts(),
                 (QStringList{"Не выбран будильник.", "Не заполнены поля времени."}));
        QVERIFY(quick().isVisible());
        QCOMPARE(program().folder.read(AlarmFile(5)), kOff);

        // A time still ahead today is stored switched on as well.
        field("M").setText(QStringLiteral("0"));
        field("C").setText(QStringLiteral("полночь"));
        Control<QPushButton>(quick(), QStringLiteral("Button1")).click();
        QVERIFY(!quick().isVisible());
        QVERIFY(main().isEnabled());
        QCOMPARE(program().folder.read(AlarmFile(5)),
                 QByteArray("00\r\n00\r\n\xEF\xEE\xEB\xED\xEE\xF7\xFC\r\n1\r\n"));

        // The clock tab shows it a second later.
        QTimer& trayAl = Control<QTimer>(main(), QStringLiteral("TrayAl"));
        QVERIFY(trayAl.isActive());
        QVERIFY(main().clockPage().alarm(5).hour->text().isEmpty());
        QTRY_COMPARE_WITH_TIMEOUT(main().clockPage().alarm(5).hour->text(), QStringLiteral("00"),
                                  3000);
        QVERIFY(!trayAl.isActive());

        program().services.clock.Set(QDateTime(QDate(2026, 12, 22), QTime(0, 0, 5)));
        main().Tick();
        QVERIFY(notification().isVisible());
        QCOMPARE(Control<QLineEdit>(notification(), QStringLiteral("number")).text(),
                 QStringLiteral("al5"));
        notification().close();
    }
};

QTEST_MAIN(AlarmsLoggedInTest)
#include "alarms_logged_in_test.moc"
