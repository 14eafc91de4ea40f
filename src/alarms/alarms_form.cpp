/*
 * Shows due alarm clocks and calendar signals in one window and carries out the user's answer to
 * them. CheckSignals hands each due notification to Notify, which puts its kind and number into
 * the hidden fields Type and number and shows the window. SwitchOff and Snooze read those two
 * fields back to find what to change: an alarm file, or a calendar entry in the database. Showing
 * the window starts the sound and disables the main window; hiding it undoes both. Three flags,
 * shared by the show, hide and filter code, keep track of the main window's state meanwhile.
 */
#include "alarms/alarms_form.h"

#include "alarms/calendar_signals.h"
#include "alarms/clock_page.h"
#include "calendar/calendar_records.h"
#include "storage/header_block.h"
#include "storage/integer_text.h"
#include "widgets/cp1251.h"
#include "widgets/database_changes.h"
#include "widgets/main_context.h"
#include "widgets/path_conversion.h"
#include "widgets/show_error.h"
#include "widgets/window_placement.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>

namespace plendra {

namespace {

// Type holds one of these two texts. SwitchOff, Snooze and PlaySound compare it with kAlarmType
// alone, so a text other than "a" takes the calendar path.
const QString kAlarmType = QStringLiteral("a");
const QString kCalendarType = QStringLiteral("c");

}  // namespace

TForm12::TForm12(MainContext& main, DatabaseChanges& changes, ClockPage& clocks)
    : QWidget(nullptr, kSmallWindowFlags),
      main_(main),
      changes_(changes),
      clocks_(clocks),
      Comm(new QPlainTextEdit(this)),
      Type(new QLineEdit(this)),
      number(new QLineEdit(this)),
      Button1(new QPushButton(QStringLiteral("Выключить"), this)),
      Button2(new QPushButton(QStringLiteral("Отложить на 5 мин."), this)) {
    setObjectName(QStringLiteral("Form12"));
    setWindowTitle(QStringLiteral("Сигнал"));

    Comm->setObjectName(QStringLiteral("Comm"));
    Comm->setReadOnly(true);
    Comm->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Comm->setFixedSize(300, 140);
    Type->setObjectName(QStringLiteral("Type"));
    Type->hide();
    number->setObjectName(QStringLiteral("number"));
    number->hide();
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2->setObjectName(QStringLiteral("Button2"));

    auto* label = new QLabel(QStringLiteral("Сигнал:"), this);
    label->setBuddy(Comm);
    auto* layout = new QGridLayout(this);
    layout->addWidget(label, 0, 0, Qt::AlignTop);
    layout->addWidget(Comm, 0, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    layout->addLayout(buttons, 1, 0, 1, 2);
    FixSize(*this);

    connect(Button1, &QPushButton::clicked, this, &TForm12::SwitchOff);
    connect(Button2, &QPushButton::clicked, this, &TForm12::Snooze);
    // The main window must exist by now. The filter lets eventFilter see other windows enabling or
    // disabling it while a notification is shown.
    main_.MainWindow()->installEventFilter(this);
}

// Both checks use the one moment passed in, cut to the minute, so they cannot disagree when the
// minute changes between them.
void TForm12::CheckSignals(const QDateTime& now) {
    const TimeOfDay time{now.time().hour(), now.time().minute()};
    const std::filesystem::path current = FileSystemPath(main_.Services().paths.CurrentDirectory());
    for (int clock = 1; clock <= kAlarmClocks; ++clock) {
        if (const std::optional<Notification> due = CheckAlarm(current, clock, time)) {
            Notify(*due);
        }
    }
    const QDate date = now.date();
    const CalendarDay today{date.day(), date.month(), date.year()};
    for (const Notification& due : signalWatch_.Check(main_.Database(), today, time)) {
        Notify(due);
    }
}

// Type has to be filled before show(), since showEvent runs inside it and PlaySound picks the
// sound by Type. On a window already visible show() sends no show event, so the texts change while
// the sound and the saved main window state stay.
void TForm12::Notify(const Notification& notification) {
    Type->setText(notification.kind == NotificationKind::AlarmClock ? kAlarmType : kCalendarType);
    number->setText(FromCp1251(notification.number));
    Comm->clear();
    for (const std::string& line : notification.lines) {
        Comm->appendPlainText(FromCp1251(line));
    }
    show();
}

// The window closes at the end in either case, even when the change failed or number names
// nothing.
void TForm12::SwitchOff() {
    if (Type->text() == kAlarmType) {
        if (const int clock = AlarmClockNumber(); clock != 0) {
            clocks_.SwitchOffAlarm(clock);
        }
    } else if (const std::optional<long long> entry = TryParseInteger(ToCp1251(number->text()))) {
        // ToggleCalendarSignal: the due signal is on, so it goes off, and the database is saved.
        const RecordNumber signal = RecordNumber(*entry);
        // ChangeDatabase takes a Result<void>, so the toggle's bool is dropped and only its error
        // is passed on. The list is refreshed only when the change went through.
        if (changes_.ChangeDatabase([signal](DatabaseText& text) -> Result<void> {
                const Result<bool> toggled = ToggleCalendarSignal(text, signal);
                if (!toggled) {
                    return toggled.Error();
                }
                return {};
            })) {
            changes_.RefreshLists({RecordKind::Calendar});
        }
    }
    // Closing hides the window, and hideEvent then stops the sound and restores the main window.
    close();
}

void TForm12::Snooze() {
    if (Type->text() == kAlarmType) {
        if (const int clock = AlarmClockNumber(); clock != 0) {
            const Result<std::optional<AlarmLines>> snoozed =
                SnoozeAlarm(FileSystemPath(main_.Services().paths.CurrentDirectory()), clock);
            // Success may carry no lines, when the file could not be read as stored and was left
            // alone; the page is read again then too.
            if (snoozed) {
                clocks_.ShowAlarms();
            } else {
                ShowError(main_.Services().messages, this, snoozed.Error());
            }
        }
    } else if (const std::optional<long long> entry = TryParseInteger(ToCp1251(number->text()))) {
        const RecordNumber signal = RecordNumber(*entry);
        if (changes_.ChangeDatabase(
                [signal](DatabaseText& text) { return SnoozeCalendarSignal(text, signal); })) {
            // The calendar list shows the signal time.
            changes_.RefreshLists({RecordKind::Calendar});
        }
    }
    close();
}

// Compares the whole text: "al3" gives 3, while "al6" or "3" gives 0, which the callers take as
// nothing to do.
int TForm12::AlarmClockNumber() const {
    for (int clock = 1; clock <= kAlarmClocks; ++clock) {
        if (number->text() == QStringLiteral("al%1").arg(clock)) {
            return clock;
        }
    }
    return 0;
}

void TForm12::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Spontaneous events come from the window system, as when the window is minimised and
    // restored. They must not restart the sound or save the main window's state again: it is
    // disabled by then, and the state to restore would be lost.
    if (event->spontaneous()) {
        return;
    }
    CentreOnScreen(*this);
    PlaySound();
    DisableMainWindow();
}

void TForm12::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (event->spontaneous()) {
        return;
    }
    main_.Services().sound.Stop();
    RestoreMainWindow();
}

void TForm12::PlaySound() {
    const std::size_t line =
        Type->text() == kAlarmType ? header::kAlarmSound : header::kSignalSound;
    const std::filesystem::path current = FileSystemPath(main_.Services().paths.CurrentDirectory());
    // Before the login the database text has no header: the standard sound rings then.
    const Result<std::filesystem::path> chosen = HeaderSound(main_.Database(), line, current);
    // A failure to get the chosen sound, whatever its cause, ends in this file.
    const std::filesystem::path file = chosen ? *chosen : current / "alarm.wav";
    // Going through UTF-16 keeps letters outside the system's narrow encoding intact in the path.
    main_.Services().sound.PlayLooped(QString::fromStdU16String(file.u16string()));
}

void TForm12::DisableMainWindow() {
    QWidget* window = main_.MainWindow();
    // Read before disabling. If the main window was already disabled, false is kept and hiding the
    // notification leaves it disabled.
    mainWasEnabled_ = window->isEnabled();
    mainDisabledHere_ = true;
    // setEnabled delivers EnabledChange before it returns, so the flag must be up around the call.
    // Otherwise eventFilter would take this change for another window's and overwrite
    // mainWasEnabled_ with false.
    changingMain_ = true;
    window->setEnabled(false);
    changingMain_ = false;
}

void TForm12::RestoreMainWindow() {
    // Without an earlier DisableMainWindow there is no saved state to put back.
    if (!mainDisabledHere_) {
        return;
    }
    mainDisabledHere_ = false;
    changingMain_ = true;
    main_.MainWindow()->setEnabled(mainWasEnabled_);
    changingMain_ = false;
}

bool TForm12::eventFilter(QObject* watched, QEvent* event) {
    // Another window changed the main window's state while the notification is shown (the
    // login enabled it, an editor closed): that state comes back when the window hides, and
    // until then the main window stays disabled.
    if (watched == main_.MainWindow() && event->type() == QEvent::EnabledChange &&
        mainDisabledHere_ && !changingMain_) {
        QWidget* window = main_.MainWindow();
        // Example: an editor has the main window disabled when the notification opens, so
        // mainWasEnabled_ is false. The editor closes and enables it: true is stored here, the
        // window is disabled again at once, and RestoreMainWindow enables it later.
        mainWasEnabled_ = window->isEnabled();
        if (mainWasEnabled_) {
            changingMain_ = true;
            window->setEnabled(false);
            changingMain_ = false;
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace plendra
