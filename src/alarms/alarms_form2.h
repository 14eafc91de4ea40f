#pragma once

#include <QWidget>

namespace plendra {

struct Services;

// The second "Сигнал" window: one button that closes it. While it is shown the standard
// sound "alarm.wav" of the current directory plays in a loop. No command of the program shows
// it.
class TForm13 : public QWidget {
    Q_OBJECT
  public:
    explicit TForm13(const Services& services);

  protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    const Services& services_;
};

}  // namespace plendra
