#pragma once

class QCalendarWidget;

namespace plendra {

// Shows a calendar as the program's calendars look whatever the system's language: Russian
// month and day names, weeks from Monday with their ISO numbers.
void ShowInRussian(QCalendarWidget& calendar);

}  // namespace plendra
