#pragma once

#include "storage/blocks.h"

#include <QWidget>

#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace plendra {

class MainContext;
class RecordEditors;
class ReportView;

// "Комплексный поиск": every record of the ticked kinds that holds a text, listed kind by kind;
// a double click opens the found record in the editor of its kind. It only reads the database
// text. The main window stays usable while it is open; the query, the boxes and the results are
// kept while it is hidden and shown again, and the results do not follow later changes.
class TSearchForm : public QWidget {
    Q_OBJECT
  public:
    TSearchForm(MainContext& main, RecordEditors& editors);

    // Shows the window above the others, or brings it to the front when it is open.
    void OpenWindow();

    // "Начать поиск": refuses an empty query (the results stay), else lists what it finds.
    void StartSearch();
    // Opens the record of the selected row in its editor; without a selection, or while the
    // main window is disabled by an open editor, nothing happens.
    void OpenSelected();

  private:
    std::vector<RecordKind> TickedKinds() const;

    MainContext& main_;
    RecordEditors& editors_;

    QLineEdit* Search;
    QPushButton* Button1;
    QCheckBox* InCont;
    QCheckBox* InNotes;
    QCheckBox* InLinks;
    QCheckBox* InCalend;
    QCheckBox* InTodo;
    ReportView* MView;
    // How many records the last search found.
    QLabel* Found;
};

}  // namespace plendra
