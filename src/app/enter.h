#pragma once

#include "widgets/services.h"

#include <QDialog>

class QComboBox;
class QLineEdit;
class QTimer;

namespace plendra {

class ProgramWindows;

// The login window: choose a user, type the password, "Войти". A successful login loads the
// user's database into the main window, notes the user for the next start and fades this
// window out. Each showing chooses the user who logged in last.
class TForm22 : public QDialog {
    Q_OBJECT
  public:
    TForm22(const Services& services, ProgramWindows& windows);

    // Fills `users` from the user list file (current directory), alphabetically, with no name
    // chosen; a name chosen before stays chosen while it is still listed.
    void ReloadUsers();

  signals:
    // The user's database is loaded and the main window shows it.
    void LoggedIn();

  protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void changeEvent(QEvent* event) override;
    // Escape does not close the window: the program is left through "Выйти".
    void reject() override {}

  private:
    // Chooses the user who logged in last (db/last.tpc), when still listed.
    void ChooseLastUser();
    void LogIn();
    void StartFade();
    void FadeStep();

    const Services& services_;
    ProgramWindows& windows_;
    QComboBox* users;
    QLineEdit* pass;
    QTimer* Timer1;
    int risingLevel_ = 0;
    int fallingLevel_ = 255;
};

}  // namespace plendra
