#pragma once

#include "overviews/today_filters.h"

#include <QWidget>

class QCalendarWidget;
class QCheckBox;
class QComboBox;
class QDate;
class QLabel;
class QLineEdit;
class QPushButton;
class QShowEvent;

namespace plendra {

class MainContext;
class ReportView;

// "На сегодня": the calendar entries that occur on a chosen day and the tasks due by then,
// narrowed by optional filters. It only reads the database text. It is not modal and leaves
// the main window usable; it is created once and only shown and hidden. Each showing makes
// today the viewed day and refills the category and place lists, but the results stay as they
// were until a click on the calendar or "Фильтровать все".
class TForm14 : public QWidget {
    Q_OBJECT
  public:
    explicit TForm14(MainContext& main);

    // Shows the window above the others and filters for today, or brings it to the front when
    // it is open.
    void OpenWindow();

    // Takes day, month and year of the calendar's date as the viewed day, then filters.
    void TakeCalendarDate(const QDate& date);
    // "Фильтровать все": the rows of the viewed day with the filters as they are set.
    void RunTodayFilters();

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    TodayFilters Filters() const;
    void SetViewedDate(const QString& day, const QString& month, const QString& year);

    MainContext& main_;

    QCalendarWidget* TodayCalendar;
    QLabel* DateToShow;
    QLabel* Day;
    QLabel* Mon;
    QLabel* Year;
    ReportView* MView;
    QCheckBox* PriorAgree;
    QComboBox* TodoPriority;
    QCheckBox* StatusAgree;
    QCheckBox* CategAgree;
    QComboBox* CalCateg;
    QCheckBox* PlaceAgree;
    QComboBox* CalPlace;
    QCheckBox* RepeatAgree;
    QComboBox* CalRepeat;
    QCheckBox* TimeChkBox;
    QLineEdit* FrH;
    QLineEdit* ToH;
    QCheckBox* SigOn;
    QPushButton* Button2;
};

}  // namespace plendra
