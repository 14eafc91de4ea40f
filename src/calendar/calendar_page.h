#pragma once

#include "calendar/calendar_entry.h"

#include <QObject>

class QCalendarWidget;
class QDate;
class QWidget;

namespace plendra {

class DatabaseChanges;
class MainContext;
class RecordEditors;
class ReportView;

// The calendar tab: the month calendar MainCalendar beside CalendarView, the page toolbar and
// the list's context menu CalListPop, with the commands on entries: new, edit, delete, the
// signal switch, auto-delete, and the two list editors, which the program frame opens when
// asked.
class CalendarPage : public QObject {
    Q_OBJECT
  public:
    CalendarPage(QWidget* tab, MainContext& main, DatabaseChanges& changes, RecordEditors& editors);

    // FillCalendarList: one row per entry, sorted by the date text in the locale's order.
    void Fill();
    // The list, with its rows made if a refill left them waiting (ReportView::SetRowsWhenNeeded).
    ReportView& ViewWithRows() const;
    // The list as it is, rows waiting or not: for what reads no rows (widths, colours, grid).
    ReportView& ViewWithoutMakingRows() const { return *CalendarView; }
    QCalendarWidget& Calendar() const { return *MainCalendar; }

    void EditSelected();
    void DeleteSelected();
    // ToggleCalendarSignal of the selected entry; the switch is saved at once.
    void ToggleSelected();
    // "Автоудаление": asks, then removes the past one-off entries.
    void AutoDelete();
    // The auto-delete without the question, when the login is told to (header line 33): saves
    // and refills the list only when there was something to remove.
    void DeletePastEntriesAtLogin();
    // AdvanceAllNextSignalDates: moves every repeating entry's next-signal date to today or
    // later, saving once and refilling the list when any moved.
    void AdvanceAllNextSignalDates();
    // A new entry on the day chosen in MainCalendar.
    void NewEntryOn(const QDate& day);

  signals:
    void CategoriesEditorRequested();
    void PlacesEditorRequested();
    // The calendar entry editor for a new entry filled in from entry (NewEntryOn).
    void NewEntryRequested(const CalendarEntry& entry);

  private:
    MainContext& main_;
    DatabaseChanges& changes_;
    RecordEditors& editors_;
    QCalendarWidget* MainCalendar;
    ReportView* CalendarView;
};

}  // namespace plendra
