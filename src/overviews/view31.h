#pragma once

#include <QWidget>

#include <array>

class QLabel;
class QPlainTextEdit;

namespace plendra {

class MainContext;

// "События на ближайшие 31 день": the day numbers of today and the thirty days after it, in
// rows of seven; a day on which a one-off entry of the earlier releases' calendar folder falls
// is blue, and its entries are listed below. The main window stays usable meanwhile.
class TForm21 : public QWidget {
    Q_OBJECT
  public:
    explicit TForm21(MainContext& main);

    // Shows the window; where the earlier releases' calendar folder is not there, only says so.
    void Open();

  protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    void FillAndMark();
    void SetMarked(QLabel& label, bool marked);

    MainContext& main_;
    std::array<QLabel*, 31> days_{};  // d1 .. d31
    QPlainTextEdit* onday;
};

}  // namespace plendra
