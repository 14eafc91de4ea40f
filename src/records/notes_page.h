#pragma once

#include <QObject>

class QWidget;

namespace plendra {

class DatabaseChanges;
class MainContext;
class RecordEditors;
class ReportView;
class TickControl;

// The notes page of the main window: the list `NoteShow` with its toolbar and pop-up menu,
// edit, delete and the export to text files.
class NotesPage : public QObject {
    Q_OBJECT
  public:
    NotesPage(QWidget* tab, MainContext& main, DatabaseChanges& changes, RecordEditors& editors,
              TickControl& tick);

    // FillNotesList: one row per note, sorted by title unless header line 14 is "0".
    void Fill();
    // The list, with its rows made if a refill left them waiting (ReportView::SetRowsWhenNeeded).
    ReportView& ViewWithRows() const;
    // The list as it is, rows waiting or not: for what reads no rows (widths, colours, grid).
    ReportView& ViewWithoutMakingRows() const { return *NoteShow; }

    void EditSelected();
    void DeleteSelected();
    // ExportNotes: one text file per note in the program folder's "export/notes".
    void ExportAll();

  private:
    MainContext& main_;
    DatabaseChanges& changes_;
    RecordEditors& editors_;
    TickControl& tick_;
    ReportView* NoteShow;
};

}  // namespace plendra
