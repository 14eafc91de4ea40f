#pragma once

#include "storage/blocks.h"

#include <QWidget>

class QHideEvent;
class QPlainTextEdit;
class QPushButton;
class QShowEvent;

namespace plendra {

class DatabaseChanges;
class DiscardQuestion;
class MainContext;

// The design texts in which the two list editors differ.
struct NameListDesign {
    QString objectName;
    QString caption;
    QString label;
    ListKind list;
};

// A small window in which the user edits one list block of the database text as plain text,
// one name per line. Created once and only shown and hidden; while shown the main window is
// disabled. Showing it loads the block into the memo Main; "Сохранить" writes the memo back
// into the block and saves, "Отменить" writes nothing; it, the close box and Escape ask first
// when the memo was changed.
class NameListEditor : public QWidget {
    Q_OBJECT
  public:
    NameListEditor(MainContext& main, DatabaseChanges& changes, const NameListDesign& design);

    void Open();
    // "Сохранить": the memo's lines replace the names of the block (a database without the
    // block is saved unchanged), the database is saved, the window closes. When the change or
    // the save fails, the window stays open with the memo as it is.
    void Save();
    // "Отменить": closes (after the question when the memo was changed) and empties the memo.
    void Cancel();

  protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    MainContext& main_;
    DatabaseChanges& changes_;
    ListKind list_;
    QPlainTextEdit* Main;
    QPushButton* Button1;
    QPushButton* Button2;
    DiscardQuestion* discard_;
};

}  // namespace plendra
