#include "alarms/alarms_form.h"
#include "alarms/alarms_form2.h"
#include "alarms/clock_page.h"
#include "alarms/fast_tray_alarm.h"
#include "app/main_form.h"
#include "support/program_fixture.h"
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

// An alarm file's bytes; the comment in Windows-1251.
QByteArray Alarm(const char* hour, const char* minute, const QString& comment, const char* on) {
    return QByteArray(hour) + "\r\n" + minute + "\r\n" +
           QByteArray::fromStdString(ToCp1251(comment)) + "\r\n" + on + "\r\n";
}

const QByteArray kOff = "0\r\n0\r\n0\r\n0\r\n";

QString AlarmFile(int clock) {
    return QStringLiteral("alarms/alarm%1.al").arg(clock);
}

// The program at 2026-12-21 10:00 with its tick stopped, so that only the test ticks.
struct AlarmProgram : ProgramFixture {
    AlarmProgram() { main().tickTimer().stop(); }

    ClockPage& clocks() { return main().clockPage(); }
    TForm12& notification() { return windows().notification(); }
    QString comm() {
        return Control<QPlainTextEdit>(notification(), QStringLiteral("Comm")).toPlainText();
    }
    QString type() { return Control<QLineEdit>(notification(), QStringLiteral("Type")).text(); }
    QString number() { return Control<QLineEdit>(notification(), QStringLiteral("number")).text(); }
    void Press(QWidget& window, const char* button) {
        Control<QPushButton>(window, QString::fromLatin1(button)).click();
    }
    void At(int hour, int minute, int second = 0) {
        services.clock.Set(QDateTime(QDate(2026, 12, 21), QTime(hour, minute, second)));
    }
    QString standardSound() { return QDir(folder.path()).filePath(QStringLiteral("alarm.wav")); }
};

}  // namespace

class AlarmsTest : public QObject {
    Q_OBJECT

  private slots:

    void clockPageShowsTheStoredAlarms() {
        AlarmProgram program;
        program.folder.write(AlarmFile(2), Alarm("7", "05", "Подъём", "1"));
        program.folder.write(AlarmFile(4), "broken");
        Control<QPushButton>(program.main(), QStringLiteral("Button15")).click();

        const AlarmClockControls& two = program.clocks().alarm(2);
        QCOMPARE(two.hour->text(), QStringLiteral("7"));
        QCOMPARE(two.minute->text(), QStringLiteral("05"));
        QCOMPARE(two.comment->text(), QStringLiteral("Подъём"));
        QCOMPARE(two.status->text(), QStringLiteral("Вкл."));
        QCOMPARE(two.status->palette().color(QPalette::WindowText), QColor(0, 0x80, 0));
        for (int clock : {1, 3, 4, 5}) {
            const AlarmClockControls& off = program.clocks().alarm(clock);
            QVERIFY(off.hour->text().isEmpty());
            QCOMPARE(off.status->text(), QStringLiteral("Откл."));
            QCOMPARE(off.status->palette().color(QPalette::WindowText), QColor(0x80, 0, 0));
        }
        QVERIFY(program.services.messages.boxes().empty());
    }

    void clockPageShowsTheAlarmsFromTheStart() {
        TempProgramFolder folder;
        folder.write(AlarmFile(5), Alarm("6", "30", "", "1"));
        TestServices services(folder.path(), QDateTime(QDate(2026, 12, 21), QTime(10, 0)));
        ProgramWindows windows(services.services);
        QCOMPARE(windows.main().clockPage().alarm(5).hour->text(), QStringLiteral("6"));
        QCOMPARE(windows.main().clockPage().alarm(5).status->text(), QStringLiteral("Вкл."));
    }

    void setAlarmWritesTheTypedTime() {
        AlarmProgram program;
        const AlarmClockControls& three = program.clocks().alarm(3);
        three.hour->setText(QStringLiteral("7"));
        three.minute->setText(QStringLiteral("0"));
        three.comment->setText(QStringLiteral("Зарядка"));
        three.set->click();

        QCOMPARE(program.folder.read(AlarmFile(3)),
                 QByteArray("7\r\n00\r\n\xC7\xE0\xF0\xFF\xE4\xEA\xE0\r\n1\r\n"));
        QCOMPARE(three.minute->text(), QStringLiteral("00"));
        QCOMPARE(three.status->text(), QStringLiteral("Вкл."));
        QVERIFY(program.services.messages.boxes().empty());
    }

    void setAlarmWithoutATimeShowsTheStoredValuesAgain() {
        AlarmProgram program;
        program.folder.write(AlarmFile(1), Alarm("6", "15", "old", "1"));
        const AlarmClockControls& one = program.clocks().alarm(1);
        one.hour->clear();
        one.minute->setText(QStringLiteral("20"));
        program.clocks().alarm(2).hour->setText(QStringLiteral("9"));
        one.set->click();

        QCOMPARE(program.services.messages.texts(), QStringList{"Не заполнены поля времени."});
        QCOMPARE(program.folder.read(AlarmFile(1)), Alarm("6", "15", "old", "1"));
        QCOMPARE(one.hour->text(), QStringLiteral("6"));
        QCOMPARE(one.minute->text(), QStringLiteral("15"));
        // All five groups show their files again.
        QVERIFY(program.clocks().alarm(2).hour->text().isEmpty());
    }

    void setAlarmRefusesACommentThatCannotBeStored() {
        AlarmProgram program;
        const AlarmClockControls& one = program.clocks().alarm(1);
        one.hour->setText(QStringLiteral("8"));
        one.minute->setText(QStringLiteral("30"));
        one.comment->setText(QStringLiteral("時計"));
        one.set->click();
        QCOMPARE(program.services.messages.texts(),
                 QStringList{"Текст содержит символы, которые нельзя сохранить: 時計."});
        QCOMPARE(program.folder.read(AlarmFile(1)), kOff);
        QCOMPARE(one.hour->text(), QStringLiteral("8"));
    }

    void timeEditsTakeDigitsAndCorrectTooLargeValues() {
        AlarmProgram program;
        QLineEdit& hour = *program.clocks().alarm(1).hour;
        QLineEdit& minute = *program.clocks().alarm(1).minute;
        Type(hour, QStringLiteral("30"));
        QCOMPARE(hour.text(), QStringLiteral("23"));
        Type(minute, QStringLiteral("75"));
        QCOMPARE(minute.text(), QStringLiteral("59"));
        minute.clear();
        Type(minute, QStringLiteral("a5b"));
        QCOMPARE(minute.text(), QStringLiteral("5"));
        QCOMPARE(hour.maxLength(), 2);
    }

    void switchingOffEmptiesTheGroup() {
        AlarmProgram program;
        for (int clock = 1; clock <= 5; ++clock) {
            program.folder.write(AlarmFile(clock), Alarm("6", "15", "c", "1"));
        }
        Control<QPushButton>(program.main(), QStringLiteral("Button15")).click();

        program.clocks().alarm(3).switchOff->click();
        QCOMPARE(program.folder.read(AlarmFile(3)), kOff);
        QVERIFY(program.clocks().alarm(3).comment->text().isEmpty());
        QCOMPARE(program.clocks().alarm(3).status->text(), QStringLiteral("Откл."));

        Control<QAction>(program.main(), QStringLiteral("N111")).trigger();
        QCOMPARE(program.folder.read(AlarmFile(1)), kOff);
        QCOMPARE(program.folder.read(AlarmFile(2)), Alarm("6", "15", "c", "1"));

        // "Выкл. все" of the hidden tray submenu.
        Control<QAction>(program.main(), QStringLiteral("N64")).trigger();
        for (int clock = 1; clock <= 5; ++clock) {
            QCOMPARE(program.folder.read(AlarmFile(clock)), kOff);
            QCOMPARE(program.clocks().alarm(clock).status->text(), QStringLiteral("Откл."));
        }
        QVERIFY(program.services.messages.boxes().empty());
    }

    void aFailedWriteShowsTheErrorAndLeavesThePage() {
        AlarmProgram program;
        program.folder.write(AlarmFile(2), Alarm("6", "15", "c", "1"));
        Control<QPushButton>(program.main(), QStringLiteral("Button15")).click();
        // A folder in the file's place cannot be replaced.
        QFile::remove(program.folder.file(AlarmFile(2)));
        QDir(program.folder.path()).mkpath(AlarmFile(2) + QStringLiteral("/inside"));

        program.clocks().alarm(2).switchOff->click();
        QCOMPARE(program.services.messages.boxes().size(), size_t(1));
        QCOMPARE(program.services.messages.boxes()[0].kind, ScriptedMessages::Kind::Error);
        QCOMPARE(program.clocks().alarm(2).hour->text(), QStringLiteral("6"));
        QCOMPARE(program.clocks().alarm(2).status->text(), QStringLiteral("Вкл."));
    }

    void aDueAlarmShowsTheNotificationWithItsSound() {
        AlarmProgram program;
        program.folder.write(AlarmFile(2), Alarm("10", "00", "Чай", "1"));
        program.At(10, 0, 40);
        program.main().Tick();

        QVERIFY(program.notification().isVisible());
        QCOMPARE(program.notification().windowTitle(), QStringLiteral("Сигнал"));
        QCOMPARE(program.comm(), QStringLiteral("Сигнал будильника:\n10:00\nКомментарий:\nЧай"));
        QCOMPARE(program.type(), QStringLiteral("a"));
        QCOMPARE(program.number(), QStringLiteral("al2"));
        // Before the login there is no header: the standard sound.
        QCOMPARE(program.services.sound.playing, program.standardSound());
        QVERIFY(!program.main().isEnabled());

        // A minute later nothing rings.
        program.Press(program.notification(), "Button2");
        program.folder.write(AlarmFile(2), Alarm("10", "00", "Чай", "1"));
        program.At(10, 1, 0);
        program.main().Tick();
        QVERIFY(!program.notification().isVisible());
    }

    void switchOffEndsTheAlarmForGood() {
        AlarmProgram program;
        program.folder.write(AlarmFile(4), Alarm("10", "00", "c", "1"));
        program.main().setEnabled(true);
        program.main().Tick();
        QVERIFY(program.notification().isVisible());

        program.Press(program.notification(), "Button1");
        QVERIFY(!program.notification().isVisible());
        QVERIFY(!program.services.sound.playing);
        QVERIFY(program.main().isEnabled());
        QCOMPARE(program.folder.read(AlarmFile(4)), kOff);
        QCOMPARE(program.clocks().alarm(4).status->text(), QStringLiteral("Откл."));
        program.main().Tick();
        QVERIFY(!program.notification().isVisible());
    }

    void snoozeMovesTheAlarmFiveMinutes() {
        AlarmProgram program;
        program.folder.write(AlarmFile(1), Alarm("23", "58", "late", "1"));
        program.At(23, 58, 10);
        program.main().Tick();
        program.Press(program.notification(), "Button2");

        QVERIFY(!program.notification().isVisible());
        QCOMPARE(program.folder.read(AlarmFile(1)), Alarm("0", "3", "late", "1"));
        QCOMPARE(program.clocks().alarm(1).hour->text(), QStringLiteral("0"));
        QCOMPARE(program.clocks().alarm(1).minute->text(), QStringLiteral("3"));
        program.main().Tick();
        QVERIFY(!program.notification().isVisible());
        program.At(0, 3, 0);
        program.main().Tick();
        QVERIFY(program.notification().isVisible());
    }

    void theCloseBoxOnlyHidesUntilTheMinuteIsOver() {
        AlarmProgram program;
        program.folder.write(AlarmFile(3), Alarm("10", "00", "c", "1"));
        program.main().Tick();
        program.notification().close();
        QVERIFY(!program.services.sound.playing);
        QCOMPARE(program.folder.read(AlarmFile(3)), Alarm("10", "00", "c", "1"));

        program.At(10, 0, 59);
        program.main().Tick();
        QVERIFY(program.notification().isVisible());
        QCOMPARE(program.services.sound.playing, program.standardSound());

        program.notification().close();
        program.At(10, 1, 0);
        program.main().Tick();
        QVERIFY(!program.notification().isVisible());
    }

    void theLastDueAlarmIsTheOneShownAndActedOn() {
        AlarmProgram program;
        program.folder.write(AlarmFile(1), Alarm("10", "0", "first", "1"));
        program.folder.write(AlarmFile(2), Alarm("10", "00", "second", "1"));
        program.folder.write(AlarmFile(5), Alarm("10", "00", "off", "0"));
        program.main().Tick();
        QCOMPARE(program.number(), QStringLiteral("al2"));
        QVERIFY(program.comm().endsWith(QStringLiteral("second")));

        program.Press(program.notification(), "Button1");
        QCOMPARE(program.folder.read(AlarmFile(2)), kOff);
        QCOMPARE(program.folder.read(AlarmFile(1)), Alarm("10", "0", "first", "1"));
        program.main().Tick();
        QCOMPARE(program.number(), QStringLiteral("al1"));
    }

    void theMainWindowGetsBackTheStateItHad() {
        AlarmProgram program;
        program.folder.write(AlarmFile(1), Alarm("10", "00", "c", "1"));
        // Before the login the main window is disabled behind the login window.
        program.main().setEnabled(false);
        program.main().Tick();
        program.notification().close();
        QVERIFY(!program.main().isEnabled());

        // The login enables it while the notification is shown: it stays disabled until the
        // notification hides, and is enabled then.
        program.main().Tick();
        program.main().setEnabled(true);
        QVERIFY(!program.main().isEnabled());
        program.notification().close();
        QVERIFY(program.main().isEnabled());
    }

    void theTimerTicksEverySecond() {
        ProgramFixture program;
        QTimer& timer = Control<QTimer>(program.main(), QStringLiteral("Timer1"));
        QVERIFY(timer.isActive());
        QCOMPARE(timer.interval(), 1000);
        program.folder.write(AlarmFile(5), Alarm("10", "00", "c", "1"));
        QTRY_VERIFY_WITH_TIMEOUT(program.windows().notification().isVisible(), 3000);
        program.windows().notification().close();
    }

    void secondAlarmWindowPlaysTheStandardSound() {
        AlarmProgram program;
        TForm13& second = program.windows().secondAlarm();
        second.show();
        QCOMPARE(program.services.sound.playing, program.standardSound());
        program.Press(second, "Button1");
        QVERIFY(!second.isVisible());
        QVERIFY(!program.services.sound.playing);
    }
};

QTEST_MAIN(AlarmsTest)
#include "alarms_test.moc"
