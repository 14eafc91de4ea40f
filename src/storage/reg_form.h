#pragma once

#include "widgets/services.h"

#include <QDialog>

class QLineEdit;

namespace plendra {

// The new-user window, opened from the login window: creates an account with the template's
// settings and lists and announces it, so that the login window lists the new name at once.
// It is not modal; Escape cancels like "Отмена".
class TRegForm : public QDialog {
    Q_OBJECT
  public:
    explicit TRegForm(const Services& services);

  signals:
    // An account was created: its name is in the user list file now.
    void UserCreated();

  protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    void Save();

    const Services& services_;
    QLineEdit* name;
    QLineEdit* pass;
    // The password typed again, below the first.
    QLineEdit* pass2;
};

}  // namespace plendra
