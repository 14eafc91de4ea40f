#pragma once

#include <QObject>
#include <QStringList>

class QWidget;

namespace plendra {

class Messages;

// Asks before an editor's changes are thrown away. A close of the window (its close box,
// Escape, its cancel button) while its fields differ from what they held when it opened asks
// "Закрыть без сохранения?": Yes closes, No keeps the editor open as it is. A close after a
// save never asks.
class DiscardQuestion : public QObject {
  public:
    DiscardQuestion(QWidget& window, Messages& messages);

    // Takes the fields as they are now: what the editor opened with.
    void Remember();
    // Closes the window without asking, what it holds being saved.
    void CloseSaved();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    QWidget& window_;
    Messages& messages_;
    QStringList opened_;
    bool saved_ = false;
};

}  // namespace plendra
