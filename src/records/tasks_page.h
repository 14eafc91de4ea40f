#pragma once

#include <QObject>

class QWidget;

namespace plendra {

class DatabaseChanges;
class MainContext;
class RecordEditors;
class ReportView;

// The tasks page of the main window: the list `TodoView` grouped by done flag and priority,
// with its toolbar and pop-up menu: edit, delete and the switch of the done flag.
class TasksPage : public QObject {
    Q_OBJECT
  public:
    TasksPage(QWidget* tab, MainContext& main, DatabaseChanges& changes, RecordEditors& editors);

    // FillTasksList: open tasks by priority, then done tasks by priority.
    void Fill();
    // The list, with its rows made if a refill left them waiting (ReportView::SetRowsWhenNeeded).
    ReportView& ViewWithRows() const;
    // The list as it is, rows waiting or not: for what reads no rows (widths, colours, grid).
    ReportView& ViewWithoutMakingRows() const { return *TodoView; }

    void EditSelected();
    void DeleteSelected();
    // ToggleTaskDone of the selected task.
    void ToggleSelected();

  private:
    MainContext& main_;
    DatabaseChanges& changes_;
    RecordEditors& editors_;
    ReportView* TodoView;
};

}  // namespace plendra
