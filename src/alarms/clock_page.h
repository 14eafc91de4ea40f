#pragma once

#include "alarms/alarm_file.h"

#include <QDateTime>

#include <array>
#include <filesystem>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace plendra {

class MainContext;
struct Error;

// The controls of one alarm clock's group on the clock tab.
struct AlarmClockControls {
    QGroupBox* group;
    QLineEdit* hour;
    QLineEdit* minute;
    QLineEdit* comment;
    QLabel* status;
    QPushButton* set;
    QPushButton* switchOff;
};

// The clock tab: the current time CHo and the five alarm clocks GB1 .. GB5, each set with its
// "Включить/изменить" button and switched off with its "Выключить" button. The groups show
// the alarm files from the start of the program.
class ClockPage {
  public:
    static constexpr int kAlarmClocks = plendra::kAlarmClocks;

    ClockPage(QWidget* tab, MainContext& main);

    // CHo: hour:minute:second without leading zeros (9:5:7).
    void ShowTime(const QDateTime& now);
    // Reads all five alarm files and shows them; an alarm that is off shows empty edits.
    void ShowAlarms();
    // The "Включить/изменить" button of alarm clock 1 to 5.
    void SetAlarm(int clock);
    // The "Выключить" button and the menu items of alarm clock 1 to 5; false when the file
    // could not be written (the error box was shown and the page left as it was).
    bool SwitchOffAlarm(int clock);
    // "Выкл. все": SwitchOffAlarm for 1 to 5 in this order, stopping at a failure.
    void SwitchOffAllAlarms();

    // Alarm clock 1 to 5.
    const AlarmClockControls& Alarm(int clock) const { return alarms_.at(size_t(clock - 1)); }

  private:
    void ShowAlarm(int clock, const AlarmLines& alarm);
    std::filesystem::path CurrentDirectory() const;
    void ShowFailure(const Error& error);

    MainContext& main_;
    QLabel* CHo;
    std::array<AlarmClockControls, kAlarmClocks> alarms_{};
};

}  // namespace plendra
