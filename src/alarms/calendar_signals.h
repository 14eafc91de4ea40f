#pragma once

#include "alarms/alarm_file.h"
#include "alarms/notification.h"
#include "records/calendar_day.h"
#include "storage/blocks.h"
#include "storage/database_text.h"
#include "storage/result.h"

#include <vector>

namespace plendra {

// The calendar entries whose signal is due now, in the order of the database text: signal
// status "1", next-signal date today and signal hour and minute (as integers) the current hour
// and minute. An entry whose signal time or next-signal date is empty or no number is never
// due. Each notification reads: "Сигнал:", the next-signal date, "Категория: " category,
// "Место: " place, "Начало в " start ", конец в " end, the text, "Время сигнала: " signal time.
//
// Only the entries of the current minute are read: the calendar's digest kept with the text
// has the switched-on entries by signal minute, and an edit of the text reads again only the
// calendar entries it changed (CalendarDigestOf).
std::vector<Notification> CheckCalendarSignals(const DatabaseText& text, CalendarDay today,
                                               TimeOfDay now);

// The calendar signals of the one-second tick: what CheckCalendarSignals gives.
class CalendarSignalWatch {
  public:
    std::vector<Notification> Check(const DatabaseText& text, CalendarDay today, TimeOfDay now);
};

// Postpones the signal of the entry with number by five minutes on the same day: the minute
// moves on five, past the hour to the next hour, but a signal never crosses midnight (in hour
// 23 it stops at 23:59). Written without leading zeros; status and next-signal date stay.
// Nothing changes when there is no such entry; an error when its signal time is no number.
Result<void> SnoozeCalendarSignal(DatabaseText& text, RecordNumber number);

}  // namespace plendra
