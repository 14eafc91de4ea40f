#pragma once

#include <QWidget>

#include <array>
#include <filesystem>

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace plendra {

class MainContext;

// "Установка будильника": sets one of the five alarm clocks without the clock tab. It offers
// the free alarms; "отображать активные" offers those in use as well. While it is shown the
// main window is disabled.
class TForm17 : public QWidget {
    Q_OBJECT
  public:
    explicit TForm17(MainContext& main);

    // "Сохранить": writes the chosen alarm file and closes the window.
    void Save();

  signals:
    // An alarm file was written: the clock tab shows it a second later (TrayAl).
    void AlarmSaved();

  protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    // Disables the radio buttons of the alarms in use and enables the others.
    void OfferFreeAlarms();
    void ShowActToggled(bool checked);
    void AlarmChosen(int clock);
    void Reset();
    std::filesystem::path CurrentDirectory() const;

    MainContext& main_;
    std::array<QRadioButton*, 5> radio_{};
    QCheckBox* ShowAct;
    QLineEdit* H;
    QLineEdit* M;
    QLineEdit* C;
    QPushButton* Button1;
    QPushButton* Button2;
};

}  // namespace plendra
