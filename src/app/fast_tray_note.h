#pragma once

#include <QWidget>

class QPlainTextEdit;

namespace plendra {

// "Быстр. запись": a scratch field for a quick note. Nothing typed is kept: the field is
// emptied whenever the window hides.
class TForm15 : public QWidget {
    Q_OBJECT
  public:
    TForm15();

  protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    QPlainTextEdit* note_;
};

}  // namespace plendra
