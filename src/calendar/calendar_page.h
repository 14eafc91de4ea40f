#pragma once

class QCalendarWidget;
class QWidget;

namespace plendra {

class MainContext;
class ReportView;

// The calendar tab: the month calendar MainCalendar beside CalendarView, the page toolbar and
// the list's context menu CalListPop. The commands on entries come with the entry editor;
// until then they are shown disabled.
class CalendarPage {
  public:
    CalendarPage(QWidget* tab, MainContext& main);

    // FillCalendarList: the list shows no rows until entries are read from the database.
    void Fill();
    ReportView& view() const { return *CalendarView; }
    QCalendarWidget& calendar() const { return *MainCalendar; }

  private:
    QCalendarWidget* MainCalendar;
    ReportView* CalendarView;
};

}  // namespace plendra
