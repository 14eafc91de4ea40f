#pragma once

#include <QWidget>

class QHideEvent;
class QPlainTextEdit;
class QShowEvent;

namespace plendra {

class MainContext;

// The groups editor: the groups list, one name per line, saved into the list block. While it
// is shown the main window is disabled.
class TForm23 : public QWidget {
    Q_OBJECT
  public:
    explicit TForm23(MainContext& main);

    // Shows the editor with the names of the groups list.
    void Open();
    // "Сохранить": the lines of Main become the groups list, saved; then the editor closes.
    void Save();

  protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    MainContext& main_;
    QPlainTextEdit* Main;
};

}  // namespace plendra
