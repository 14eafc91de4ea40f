#pragma once

#include "alarms/calendar_signals.h"
#include "alarms/notification.h"

#include <QDateTime>
#include <QWidget>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace plendra {

class ClockPage;
class DatabaseChanges;
class MainContext;

// "Сигнал": the notification window of the alarm clocks and calendar signals. While it is
// shown its sound plays in a loop and the main window is disabled; "Выключить" switches the
// alarm or signal off, "Отложить на 5 мин." postpones it, the close box only hides the window
// (in the due minute the next tick brings it back).
class TForm12 : public QWidget {
    Q_OBJECT
  public:
    TForm12(MainContext& main, DatabaseChanges& changes, ClockPage& clocks);

    // The tick's checks at now: alarm clocks 1 to 5, then the calendar entries in the order of
    // the database text. Each one due fills the window and shows it, so the last one written
    // is the one shown and acted on.
    void CheckSignals(const QDateTime& now);
    // Fills Type, number and Comm and shows the window; a window already shown stays as it is
    // otherwise, its sound going on.
    void Notify(const Notification& notification);

    // "Выключить" and "Отложить на 5 мин.".
    void SwitchOff();
    void Snooze();

  protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void PlaySound();
    void DisableMainWindow();
    void RestoreMainWindow();
    // The alarm clock 1 to 5 named by number ("al1" .. "al5"); 0 for none.
    int AlarmClockNumber() const;

    MainContext& main_;
    DatabaseChanges& changes_;
    ClockPage& clocks_;
    // The calendar signals by signal time, read again only when the database text changed.
    CalendarSignalWatch signalWatch_;

    QPlainTextEdit* Comm;
    QLineEdit* Type;
    QLineEdit* number;
    QPushButton* Button1;
    QPushButton* Button2;

    // The main window's enabled state to restore when the window hides: as it was when the
    // notification was shown, or as another window set it since (the login, an editor).
    bool mainWasEnabled_ = true;
    bool mainDisabledHere_ = false;
    bool changingMain_ = false;
};

}  // namespace plendra
