#pragma once

class QComboBox;
class QWidget;

namespace plendra {

class MainContext;
class ReportView;

// The contacts tab: ContactsView with its toolbars, the group filter and the list's context
// menu. The commands on contacts come with the contact editor; until then they are shown
// disabled.
class ContactsPage {
  public:
    ContactsPage(QWidget* tab, MainContext& main);

    // FillContactsList: the list shows no rows until contacts are read from the database.
    void Fill();
    ReportView& view() const { return *ContactsView; }

  private:
    ReportView* ContactsView;
    QComboBox* GroupsList;
};

}  // namespace plendra
