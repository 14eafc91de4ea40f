#pragma once

#include "alarms/alarm_file.h"
#include "alarms/notification.h"
#include "records/calendar_day.h"
#include "storage/blocks.h"
#include "storage/database_text.h"
#include "storage/result.h"

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace plendra {

// The calendar entries whose signal is due now, in the order of the database text: signal
// status "1", next-signal date today and signal hour and minute (as integers) the current hour
// and minute. An entry whose signal time or next-signal date is empty or no number is never
// due. Each notification reads: "Сигнал:", the next-signal date, "Категория: " category,
// "Место: " place, "Начало в " start ", конец в " end, the text, "Время сигнала: " signal time.
std::vector<Notification> CheckCalendarSignals(const DatabaseText& text, CalendarDay today,
                                               TimeOfDay now);

// CheckCalendarSignals for the one-second tick: the entries whose signal is switched on, by
// signal time, are taken again from the calendar's digest (which reads only the entries an edit
// changed) only when an edit may have changed a calendar entry (the revision of the calendar
// blocks), so that a tick reads only the entries of the current minute, also after a change
// elsewhere. What it gives is what CheckCalendarSignals gives.
class CalendarSignalWatch {
  public:
    std::vector<Notification> Check(const DatabaseText& text, CalendarDay today, TimeOfDay now);

  private:
    static constexpr std::size_t kMinutesPerDay = 24 * 60;

    std::optional<std::uint64_t> revision_;
    // The entries' places among the calendar tag lines, in database order (edits elsewhere move
    // the tag lines but not their places): those of minute m of the day from byMinuteStart_[m]
    // to byMinuteStart_[m + 1] - 1 in byMinute_.
    std::vector<std::uint32_t> byMinuteStart_;
    std::vector<std::uint32_t> byMinute_;
    // Switched-on entries with a signal time outside the day or numbers beyond the digest's,
    // looked at in every tick from their lines.
    std::vector<std::uint32_t> unusual_;
};

// Postpones the signal of the entry with number by five minutes on the same day: the minute
// moves on five, past the hour to the next hour, but a signal never crosses midnight (in hour
// 23 it stops at 23:59). Written without leading zeros; status and next-signal date stay.
// Nothing changes when there is no such entry; an error when its signal time is no number.
Result<void> SnoozeCalendarSignal(DatabaseText& text, RecordNumber number);

}  // namespace plendra
