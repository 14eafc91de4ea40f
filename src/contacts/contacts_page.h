#pragma once

#include <QObject>

class QComboBox;
class QWidget;

namespace plendra {

class DatabaseChanges;
class MainContext;
class RecordEditors;
class ReportTable;
class ReportView;

// The contacts tab: ContactsView sorted by surname with its two toolbars, the group filter
// GroupsList and the list's context menu; edit, delete, the CSV export, and the contact's web
// address and e-mail opened on the desktop.
class ContactsPage : public QObject {
    Q_OBJECT
  public:
    ContactsPage(QWidget* tab, MainContext& main, DatabaseChanges& changes, RecordEditors& editors);

    // FillContactsList: every contact, and GroupsList refilled with nothing chosen.
    void Fill();
    // FilterContactsByGroup: the contacts whose group is exactly group (empty: no group).
    void FilterByGroup(const QString& group);
    // The list, with its rows made if a refill left them waiting (ReportView::SetRowsWhenNeeded).
    ReportView& ViewWithRows() const;
    // The list as it is, rows waiting or not: for what reads no rows (widths, colours, grid).
    ReportView& ViewWithoutMakingRows() const { return *ContactsView; }

    void EditSelected();
    void DeleteSelected();
    // ExportContactsCsv: all contacts to "export/contacts/exported.csv" in the program folder.
    void ExportAll();
    // The selected contact's web address ("http://" before it) or e-mail ("mailto:") opened
    // on the desktop; nothing when the field is empty.
    void OpenWebAddress();
    void SendMail();

  signals:
    // "Редактировать список групп", "Расширенный поиск" and the three imports: windows and a
    // program the program frame opens.
    void GroupsEditorAsked();
    void ExtendedSearchAsked();
    void ContactImportAsked();
    void CsvContactImportAsked();
    void SpreadsheetImporterAsked();

  private:
    // The rows of the contacts of group, or of every contact, sorted by surname.
    ReportTable Contacts(const QString* group) const;
    void OpenSelectedField(std::size_t offset, const QString& scheme);

    MainContext& main_;
    DatabaseChanges& changes_;
    RecordEditors& editors_;
    ReportView* ContactsView = nullptr;
    QComboBox* GroupsList = nullptr;
};

}  // namespace plendra
