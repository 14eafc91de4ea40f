#pragma once

#include "app/services.h"

#include <QDialog>

class QLineEdit;

namespace plendra {

class ProgramWindows;

// The new-user window, opened from the login window: creates an account with the template's
// settings and lists, and puts the new name into the login window's list at once. It is not
// modal; Escape cancels like "Отмена".
class TRegForm : public QDialog {
    Q_OBJECT
  public:
    TRegForm(const Services& services, ProgramWindows& windows);

  protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    void Save();

    const Services& services_;
    ProgramWindows& windows_;
    QLineEdit* name_;
    QLineEdit* pass_;
};

}  // namespace plendra
