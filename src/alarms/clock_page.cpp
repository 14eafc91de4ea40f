/*
 * Builds the clock tab and connects its controls with the alarm files. The constructor makes one
 * group per alarm clock, stores the control pointers in alarms_ and only then fills the edits,
 * since ShowAlarm looks the controls up there. The alarms live in the files; the page holds no
 * copy besides the texts in its controls. A button writes the file first, through the functions of
 * alarm_file.h, and the page shows the new state only after the write succeeded. Failures end in a
 * message box.
 */
#include "alarms/clock_page.h"

#include "alarms/time_edit.h"
#include "widgets/cp1251.h"
#include "widgets/field_input.h"
#include "widgets/main_context.h"
#include "widgets/page_layout.h"
#include "widgets/path_conversion.h"
#include "widgets/show_error.h"

#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace plendra {

namespace {

// Design names of each alarm clock's controls, alarm 1 first.
struct AlarmNames {
    const char* setButton;
    const char* switchOffButton;
};

// Indexed by clock - 1. The button numbers do not follow the clocks: clock 1 has Button3 and
// Button7, clock 3 has Button1 and Button2. A name can therefore not be computed from the clock.
constexpr AlarmNames kAlarmNames[ClockPage::kAlarmClocks] = {
    {.setButton = "Button3", .switchOffButton = "Button7"},
    {.setButton = "Button4", .switchOffButton = "Button8"},
    {.setButton = "Button1", .switchOffButton = "Button2"},
    {.setButton = "Button5", .switchOffButton = "Button9"},
    {.setButton = "Button6", .switchOffButton = "Button10"},
};

const QColor kOnColour(0x00, 0x80, 0x00);   // green
const QColor kOffColour(0x80, 0x00, 0x00);  // maroon

// Works on a copy of the label's palette and changes the text colour alone, so its other colours
// stay.
void ShowStatus(QLabel* status, bool on) {
    status->setText(on ? QStringLiteral("Вкл.") : QStringLiteral("Откл."));
    QPalette colours = status->palette();
    colours.setColor(QPalette::WindowText, on ? kOnColour : kOffColour);
    status->setPalette(colours);
}

// clock must be 1 to 5, as it indexes kAlarmNames. The controls are children of the group and the
// group is a child of parent, so Qt deletes them; the returned struct holds plain pointers and
// owns nothing.
AlarmClockControls MakeAlarmGroup(int clock, QWidget* parent) {
    const QString n = QString::number(clock);
    AlarmClockControls controls{};
    controls.group = new QGroupBox(QStringLiteral("Будильник %1").arg(n), parent);
    controls.group->setObjectName(QStringLiteral("GB") + n);
    QWidget* group = controls.group;

    controls.hour = MakeTimeEdit(QStringLiteral("H") + n, TimeField::Hour, group);
    controls.minute = MakeTimeEdit(QStringLiteral("M") + n, TimeField::Minute, group);
    controls.comment = new QLineEdit(group);
    controls.comment->setObjectName(QStringLiteral("C") + n);
    // This bounds typing; the size of a pasted comment is checked against kAlarmFileLimit when the
    // alarm is set.
    SetFieldInput(controls.comment, {.typingLimit = kAlarmCommentTypingLimit});
    controls.status = new QLabel(QStringLiteral("Откл."), group);
    controls.status->setObjectName(QStringLiteral("St") + n);
    // Gives the label its colour before an alarm file has been read.
    ShowStatus(controls.status, false);
    QFont bold = controls.status->font();
    bold.setBold(true);
    controls.status->setFont(bold);

    const AlarmNames& names = kAlarmNames[clock - 1];
    controls.set = new QPushButton(QStringLiteral("Включить/изменить"), group);
    controls.set->setObjectName(QString::fromLatin1(names.setButton));
    controls.switchOff = new QPushButton(QStringLiteral("Выключить"), group);
    controls.switchOff->setObjectName(QString::fromLatin1(names.switchOffButton));

    auto* time = new QLabel(QStringLiteral("Время:"), group);
    time->setBuddy(controls.hour);
    auto* hint = new QLabel(QStringLiteral("Часы, минуты:"), group);
    hint->setBuddy(controls.hour);
    auto* separator = new QLabel(QStringLiteral(":"), group);
    separator->setBuddy(controls.minute);
    auto* comment = new QLabel(QStringLiteral("Комментарий:"), group);
    comment->setBuddy(controls.comment);
    auto* status = new QLabel(QStringLiteral("Статус:"), group);

    auto* grid = new QGridLayout(group);
    grid->setContentsMargins(8, 6, 8, 8);
    grid->setHorizontalSpacing(6);
    grid->addWidget(hint, 0, 1, 1, 3);
    grid->addWidget(time, 1, 0);
    grid->addWidget(controls.hour, 1, 1);
    grid->addWidget(separator, 1, 2);
    grid->addWidget(controls.minute, 1, 3);
    grid->addItem(new QSpacerItem(12, 0), 1, 4);
    grid->addWidget(comment, 1, 5);
    grid->addWidget(controls.comment, 1, 6);
    grid->addWidget(status, 1, 7);
    grid->addWidget(controls.status, 1, 8);
    grid->addWidget(controls.set, 1, 9);
    grid->addWidget(controls.switchOff, 1, 10);
    // The comment's column is the only one that stretches, so extra width of the tab goes to the
    // comment.
    grid->setColumnStretch(6, 1);
    // A minimum measured from "Откл." in the caption's font plus 8 pixels, so that the column's
    // width depends less on which of the two status texts is shown.
    grid->setColumnMinimumWidth(
        8, status->fontMetrics().horizontalAdvance(QStringLiteral("Откл.")) + 8);
    return controls;
}

}  // namespace

ClockPage::ClockPage(QWidget* tab, MainContext& main) : main_(main) {
    PageLayout page(tab, tab);

    CHo = new QLabel(tab);
    CHo->setObjectName(QStringLiteral("CHo"));
    CHo->setAlignment(Qt::AlignCenter);
    QFont large = CHo->font();
    large.setPointSizeF(large.pointSizeF() * 2.5);
    large.setBold(true);
    CHo->setFont(large);
    page.AddRow(CHo);

    for (int clock = 1; clock <= kAlarmClocks; ++clock) {
        AlarmClockControls& controls = alarms_.at(size_t(clock - 1));
        controls = MakeAlarmGroup(clock, tab);
        page.AddRow(controls.group);
        // tab is the context object, so the connection ends when the tab is destroyed, not when
        // this ClockPage is. The lambda keeps this, so the page object has to outlive the last
        // click on the buttons.
        QObject::connect(controls.set, &QPushButton::clicked, tab,
                         [this, clock] { SetAlarm(clock); });
        QObject::connect(controls.switchOff, &QPushButton::clicked, tab,
                         [this, clock] { SwitchOffAlarm(clock); });
    }
    page.EndRows();
    // Focus given to the tab goes to the first hour edit, so the groups must exist before this
    // line.
    tab->setFocusProxy(Alarm(1).hour);

    // "AlarmsLoad": a hidden button that shows the alarm files again.
    auto* load = new QPushButton(QStringLiteral("AlarmsLoad"), tab);
    load->setObjectName(QStringLiteral("Button15"));
    load->hide();
    QObject::connect(load, &QPushButton::clicked, tab, [this] { ShowAlarms(); });
    ShowAlarms();
}

void ClockPage::ShowTime(const QDateTime& now) {
    CHo->setText(now.time().toString(QStringLiteral("H:m:s")));
}

// Overwrites the edits of all groups, so texts typed but not yet set are lost.
void ClockPage::ShowAlarms() {
    for (int clock = 1; clock <= kAlarmClocks; ++clock) {
        ShowAlarm(clock, ReadAlarm(CurrentDirectory(), clock));
    }
}

// Switching off stores "0" in each line. The edits are emptied for an alarm that is off, so these
// zeros do not look like a time and a comment.
void ClockPage::ShowAlarm(int clock, const AlarmLines& stored) {
    const AlarmClockControls& controls = Alarm(clock);
    const bool on = AlarmShownOn(stored);
    controls.hour->setText(on ? FromCp1251(stored.hour) : QString());
    controls.minute->setText(on ? FromCp1251(stored.minute) : QString());
    controls.comment->setText(on ? FromCp1251(stored.comment) : QString());
    ShowStatus(controls.status, on);
}

void ClockPage::SetAlarm(int clock) {
    const AlarmClockControls& controls = Alarm(clock);
    const QString comment = controls.comment->text();
    // The alarm file is Windows-1251 and has no code for these characters, so the user is told
    // which they are and nothing is written. The typed texts stay.
    if (const QString lost = UnencodableCharacters(comment); !lost.isEmpty()) {
        main_.Services().messages.Inform(
            main_.MainWindow(),
            QStringLiteral("Текст содержит символы, которые нельзя сохранить: %1.").arg(lost));
        return;
    }
    // The plendra:: prefix is needed: inside the class the plain name finds the member function,
    // which hides the free one.
    const Result<AlarmLines> set =
        plendra::SetAlarm(CurrentDirectory(), clock, ToCp1251(controls.hour->text()),
                          ToCp1251(controls.minute->text()), ToCp1251(comment));
    if (!set) {
        ShowFailure(set.Error());
        // A refusal, such as for an empty hour, puts the stored values back over what was typed.
        // After another kind of error the typed texts stay in the edits.
        if (set.Error().kind == ErrorKind::Refusal) {
            // The stored values come back into all five groups.
            ShowAlarms();
        }
        return;
    }
    // Shows the lines as written, so an hour typed as "0" appears as "00". The other groups are
    // not touched and keep their unsaved texts.
    ShowAlarm(clock, *set);
}

bool ClockPage::SwitchOffAlarm(int clock) {
    if (const Result<void> done = plendra::SwitchOffAlarm(CurrentDirectory(), clock); !done) {
        ShowFailure(done.Error());
        return false;
    }
    // Unlike SetAlarm this reads all five files again, so unsaved texts in the other groups go.
    ShowAlarms();
    return true;
}

void ClockPage::SwitchOffAllAlarms() {
    for (int clock = 1; clock <= kAlarmClocks; ++clock) {
        // SwitchOffAlarm has already shown the error. If clock 3 fails, 1 and 2 are off and shown
        // so, while 4 and 5 are not touched.
        if (!SwitchOffAlarm(clock)) {
            return;
        }
    }
}

std::filesystem::path ClockPage::CurrentDirectory() const {
    return FileSystemPath(main_.Services().paths.CurrentDirectory());
}

// The main window serves as the box's parent because ClockPage itself is no widget.
void ClockPage::ShowFailure(const Error& error) {
    ShowError(main_.Services().messages, main_.MainWindow(), error);
}

}  // namespace plendra
