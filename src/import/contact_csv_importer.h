#pragma once

#include "widgets/report_view.h"

#include <QWidget>

#include <vector>

class QPushButton;

namespace plendra {

class MainContext;
class TickControl;

// "Импорт контактов из *.csv": turns each line of a semicolon-separated file into a contact
// file of the earlier releases' contacts folder below the program folder, then shows those
// contacts in the contacts list. The database is not touched.
class TForm11 : public QWidget {
    Q_OBJECT
  public:
    TForm11(MainContext& main, TickControl& tick);

    // "Открыть файл и импортировать".
    void Button1Click();

  signals:
    // The contacts of the earlier releases' folder as read after an import, for the contacts
    // list to show in place of the database's contacts.
    void ContactRowsRead(const std::vector<ReportRow>& rows);

  protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    MainContext& main_;
    TickControl& tick_;
    QPushButton* Button1;
};

}  // namespace plendra
