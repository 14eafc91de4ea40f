#pragma once

#include <QObject>

class QWidget;

namespace plendra {

class DatabaseChanges;
class MainContext;
class RecordEditors;
class ReportView;
class TickControl;

// The links page of the main window: the list `LinkView` with its toolbar and pop-up menu,
// open, edit, delete and the export to Internet shortcut files.
class LinksPage : public QObject {
    Q_OBJECT
  public:
    LinksPage(QWidget* tab, MainContext& main, DatabaseChanges& changes, RecordEditors& editors,
              TickControl& tick);

    // FillLinksList: one row per link, sorted by name.
    void Fill();
    // The list, with its rows made if a refill left them waiting (ReportView::SetRowsWhenNeeded).
    ReportView& ViewWithRows() const;
    // The list as it is, rows waiting or not: for what reads no rows (widths, colours, grid).
    ReportView& ViewWithoutMakingRows() const { return *LinkView; }

    // Hands the selected link's full address to the shell; nothing without a selection.
    void OpenSelected();
    void EditSelected();
    void DeleteSelected();
    // ExportLinks: one shortcut file per link in the current directory's "export/links".
    void ExportAll();

  private:
    MainContext& main_;
    DatabaseChanges& changes_;
    RecordEditors& editors_;
    TickControl& tick_;
    ReportView* LinkView;
};

}  // namespace plendra
