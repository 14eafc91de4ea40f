/*
 * Sets the locale, first weekday and week-number column of a calendar the caller owns, keeping no
 * state.
 */
#include "widgets/russian_calendar.h"

#include <QCalendarWidget>
#include <QLocale>

namespace plendra {

void ShowInRussian(QCalendarWidget& calendar) {
    calendar.setLocale(QLocale(QLocale::Russian, QLocale::Russia));
    calendar.setFirstDayOfWeek(Qt::Monday);
    calendar.setVerticalHeaderFormat(QCalendarWidget::ISOWeekNumbers);
}

}  // namespace plendra
