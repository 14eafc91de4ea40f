#pragma once

#include <QApplication>

namespace plendra {

class Messages;

// The application object of the windows: every event (a click, a key, a timer tick, a queued
// call) is delivered through notify, so an exception that escapes a command is caught here,
// once for all of them. The command stops where it threw, the error box tells the user, and
// the program goes on with the next event. Database changes in flight are already undone by
// ChangeAndSave before the exception reaches this point.
class GuardedApplication : public QApplication {
  public:
    GuardedApplication(int& argc, char** argv);

    // The boxes the caught errors are shown in; until set, nothing is caught.
    void SetMessages(Messages* messages) { messages_ = messages; }

    bool notify(QObject* receiver, QEvent* event) override;

  private:
    void ShowStoppedCommand(const QString& detail);

    Messages* messages_ = nullptr;
    // A box shown from here runs its own event loop; an error inside it is not shown again
    // on top of it.
    bool showing_ = false;
};

// The error box text for a command stopped by an exception with that description.
QString StoppedCommandText(const QString& detail);

}  // namespace plendra
