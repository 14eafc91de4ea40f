#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <vector>

namespace plendra {

// The order in which the program's windows came to the front: each is noted when it is shown
// and when it is activated. The window system activates a window only some time after it was
// shown, so the active window says nothing about a window shown a moment ago; this order does.
class WindowOrder : public QObject {
    Q_OBJECT
  public:
    // Watches every window of the application from now on.
    WindowOrder();

    // The window above every other visible window of the program: the modal window, else the
    // newest of those kept above others, else the newest of the rest; nullptr when none shows.
    QWidget* Topmost() const;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // Newest last.
    std::vector<QPointer<QWidget>> noted_;
};

}  // namespace plendra
