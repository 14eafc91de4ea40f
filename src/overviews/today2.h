#pragma once

#include "overviews/all_in_one.h"

#include <QWidget>

class QComboBox;
class QPlainTextEdit;
class QPushButton;

namespace plendra {

class MainContext;

// "На сегодня ": what is due today in the earlier releases' calendar and task folders, as one
// read-only text; the buttons narrow it to one kind of entry or a kind of task. The text is
// rebuilt from the files at every showing and every press; nothing is written.
class TForm16 : public QWidget {
    Q_OBJECT
  public:
    explicit TForm16(MainContext& main);

    // Shows the window; where no folder of the earlier releases is there, only says so.
    void Open();

  protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    QPushButton* AddButton(const char* name, const QString& caption);
    CalendarDay Today() const;
    std::filesystem::path Base() const;
    // Replaces the text by shown and reports why it stopped early, if it did.
    void Show(const AllInOneText& shown);

    MainContext& main_;
    QPlainTextEdit* Calm;
    QComboBox* Categs;
};

}  // namespace plendra
