/*
 * Lets the user pick one of the five alarm clocks in a small window and store a time and comment
 * for it. Normally just the free alarms can be picked; ticking ShowAct opens the used ones too,
 * and clicking one of those loads its stored values for editing. Save checks the choice and the
 * comment, writes the alarm file, emits AlarmSaved and closes. The main window is disabled while
 * this window is shown. Hiding it clears the input, so each opening starts empty, with the free
 * alarms worked out again from the files.
 */
#include "alarms/fast_tray_alarm.h"

#include "alarms/alarm_file.h"
#include "alarms/time_edit.h"
#include "widgets/cp1251.h"
#include "widgets/dialog_keys.h"
#include "widgets/field_input.h"
#include "widgets/main_context.h"
#include "widgets/path_conversion.h"
#include "widgets/show_error.h"
#include "widgets/window_placement.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace plendra {

// ShowAct starts without a parent because its group box is made only in the body, which hands it
// over there. The other controls belong to this window from the start.
TForm17::TForm17(MainContext& main)
    : QWidget(nullptr, kSmallWindowFlags),
      main_(main),
      ShowAct(new QCheckBox(QStringLiteral("отображать активные"))),
      H(MakeTimeEdit(QStringLiteral("H"), TimeField::Hour, this)),
      M(MakeTimeEdit(QStringLiteral("M"), TimeField::Minute, this)),
      C(new QLineEdit(this)),
      Button1(new QPushButton(QStringLiteral("Сохранить"), this)),
      Button2(new QPushButton(QStringLiteral("Отмена"), this)) {
    setObjectName(QStringLiteral("Form17"));
    setWindowTitle(QStringLiteral("Установка будильника"));

    auto* choice = new QGroupBox(QStringLiteral("Выбор будильника"), this);
    auto* choices = new QVBoxLayout(choice);
    for (int clock = 1; clock <= kAlarmClocks; ++clock) {
        // A reference to the array slot, so the assignment below fills radio_ itself.
        QRadioButton*& radio = radio_.at(size_t(clock - 1));
        radio = new QRadioButton(QStringLiteral("будильник %1").arg(clock), choice);
        radio->setObjectName(QStringLiteral("B%1").arg(clock));
        choices->addWidget(radio);
        // clicked comes from a click and not from setChecked, so unchecking the buttons in
        // ShowActToggled loads no alarm.
        connect(radio, &QRadioButton::clicked, this, [this, clock] { AlarmChosen(clock); });
    }
    ShowAct->setParent(choice);
    ShowAct->setObjectName(QStringLiteral("ShowAct"));
    choices->addWidget(ShowAct);
    // toggled, unlike clicked, also fires for setChecked; Reset relies on that.
    connect(ShowAct, &QCheckBox::toggled, this, &TForm17::ShowActToggled);

    C->setObjectName(QStringLiteral("C"));
    SetFieldInput(C, {.typingLimit = kAlarmCommentTypingLimit});
    Button1->setObjectName(QStringLiteral("Button1"));
    Button2->setObjectName(QStringLiteral("Button2"));

    auto* timeLabel = new QLabel(QStringLiteral("Время:"), this);
    timeLabel->setBuddy(H);
    auto* separator = new QLabel(QStringLiteral(":"), this);
    separator->setBuddy(M);
    auto* commentLabel = new QLabel(QStringLiteral("Комментарий:"), this);
    commentLabel->setBuddy(C);
    auto* fields = new QGridLayout;
    fields->addWidget(timeLabel, 0, 0);
    auto* time = new QHBoxLayout;
    time->addWidget(H);
    time->addWidget(separator);
    time->addWidget(M);
    time->addStretch();
    fields->addLayout(time, 0, 1);
    fields->addWidget(commentLabel, 1, 0);
    fields->addWidget(C, 1, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(choice);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    FixSize(*this, 280);

    // Tab goes as the eye does: the alarm choice at the top, then the time, the comment and the
    // buttons (the fields were made before the choice).
    QWidget* order[] = {radio_[0], radio_[1], radio_[2], radio_[3], radio_[4], ShowAct,
                        H,         M,         C,         Button1,   Button2};
    // setTabOrder links two widgets at a time, so the chain is built from front to back: the 11
    // entries give 10 pairs.
    for (std::size_t i = 1; i < std::size(order); ++i) {
        setTabOrder(order[i - 1], order[i]);
    }

    connect(Button1, &QPushButton::clicked, this, &TForm17::Save);
    connect(Button2, &QPushButton::clicked, this, &QWidget::close);
    SetDialogKeys(*this, Button1, Button2);
}

void TForm17::Save() {
    int chosen = 0;
    // Counts down, so the lowest checked number would win; 0 is left when no button is checked.
    for (int clock = kAlarmClocks; clock >= 1; --clock) {
        if (radio_.at(size_t(clock - 1))->isChecked()) {
            chosen = clock;
        }
    }
    Messages& messages = main_.Services().messages;
    if (chosen == 0) {
        messages.Inform(this, QStringLiteral("Не выбран будильник."));
        return;
    }
    // Checked before the conversion to Windows-1251, which has no code for these characters. The
    // window stays open with its texts, so the comment can be corrected.
    if (const QString lost = UnencodableCharacters(C->text()); !lost.isEmpty()) {
        messages.Inform(
            this,
            QStringLiteral("Текст содержит символы, которые нельзя сохранить: %1.").arg(lost));
        return;
    }
    // The alarm is stored switched on, whether its time is still ahead today or not.
    const Result<AlarmLines> set = SetAlarm(CurrentDirectory(), chosen, ToCp1251(H->text()),
                                            ToCp1251(M->text()), ToCp1251(C->text()));
    // A refusal or a failed write also leaves the window open with what was typed.
    if (!set) {
        ShowError(messages, this, set.Error());
        return;
    }
    // Emitted once the file is written and before close(), whose hideEvent clears the choice and
    // the edits.
    emit AlarmSaved();
    close();
}

// Enables or disables the buttons by what the files hold now. It does not uncheck a button it
// disables; ShowActToggled does that itself.
void TForm17::OfferFreeAlarms() {
    for (int clock = 1; clock <= kAlarmClocks; ++clock) {
        radio_.at(size_t(clock - 1))->setEnabled(!AlarmInUse(ReadAlarm(CurrentDirectory(), clock)));
    }
}

void TForm17::ShowActToggled(bool checked) {
    // The current choice and the typed texts stay when the used alarms are added.
    if (checked) {
        for (QRadioButton* radio : radio_) {
            radio->setEnabled(true);
        }
        return;
    }
    // A used alarm may be the one chosen, and it is no longer on offer, so the choice is dropped
    // altogether. The time and comment edits keep their texts.
    OfferFreeAlarms();
    // Radio buttons of one group cannot all be unchecked while they exclude one another.
    for (QRadioButton* radio : radio_) {
        radio->setAutoExclusive(false);
        radio->setChecked(false);
        radio->setAutoExclusive(true);
    }
}

// The file is read at the click, so the values are the current ones. A free alarm changes nothing:
// a time typed before choosing it stays.
void TForm17::AlarmChosen(int clock) {
    const AlarmLines alarm = ReadAlarm(CurrentDirectory(), clock);
    if (AlarmInUse(alarm)) {
        H->setText(FromCp1251(alarm.hour));
        M->setText(FromCp1251(alarm.minute));
        C->setText(FromCp1251(alarm.comment));
    }
}

// Either branch runs ShowActToggled(false) exactly once, the first through the toggled signal,
// because setChecked(false) on an unticked box would emit nothing.
void TForm17::Reset() {
    // Unchecking ShowAct unchecks the radio buttons; when it was not checked, do it here.
    if (ShowAct->isChecked()) {
        ShowAct->setChecked(false);
    } else {
        ShowActToggled(false);
    }
    H->clear();
    M->clear();
    C->clear();
}

void TForm17::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Minimising and restoring by the window system must not move the window or work out the offer
    // again; the same test in hideEvent keeps the input from being cleared then.
    if (event->spontaneous()) {
        return;
    }
    CentreOnScreen(*this);
    main_.MainWindow()->setEnabled(false);
    // Reset did this at the last hiding, but an alarm may have been set, switched off or snoozed
    // since.
    OfferFreeAlarms();
}

void TForm17::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    if (event->spontaneous()) {
        return;
    }
    Reset();
    // If a TForm12 notification is shown at this moment, its event filter notes the change and
    // keeps the main window disabled until the notification hides.
    main_.MainWindow()->setEnabled(true);
}

std::filesystem::path TForm17::CurrentDirectory() const {
    return FileSystemPath(main_.Services().paths.CurrentDirectory());
}

}  // namespace plendra
