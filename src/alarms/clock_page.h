#pragma once

#include <QDateTime>

#include <array>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace plendra {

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

// The clock tab: the current time CHo and the five alarm clocks GB1 .. GB5. Setting and
// switching off the alarms come with the alarm files; until then those buttons are disabled.
class ClockPage {
  public:
    static constexpr int kAlarmClocks = 5;

    explicit ClockPage(QWidget* tab);

    void ShowTime(const QDateTime& now);
    // Alarm clock 1 to 5.
    const AlarmClockControls& alarm(int clock) const { return alarms_.at(size_t(clock - 1)); }

  private:
    QLabel* CHo;
    std::array<AlarmClockControls, kAlarmClocks> alarms_{};
};

}  // namespace plendra
