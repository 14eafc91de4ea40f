#pragma once

#include "calendar/calendar_entry.h"
#include "records/calendar_day.h"

#include <optional>

namespace plendra {

// The day-step rule of repeating entries: adds days (1 or 7) to the day, then carries into
// the month and year, one check after the other on the values the previous one left: above 31
// in a month of 31 days, above 30 in a month of 30 days, above 28 in February of a year not
// divisible by 4, above 29 in February of a year divisible by 4 (every such year is a leap
// year, 1900 and 2100 included).
CalendarDay StepDays(CalendarDay date, long long days);

// One repetition of repeat: a day or a week by the day-step rule, a month (after 12 comes 1 of
// the next year, the day stays) or a year. A one-off entry does not move.
CalendarDay OneRepetition(CalendarDay date, Repeat repeat);

// The next-signal date after moving it one repetition at a time for as long as it is a past
// date: today or the first date after today that the repetitions reach. A date that is not
// past is returned as it is. None when the repetitions can never leave the past (a month
// outside 1 to 12 stepped by days, a day or year far out of range): such an entry stays
// where it is.
std::optional<CalendarDay> AdvancedSignalDate(CalendarDay next, Repeat repeat, CalendarDay today);

}  // namespace plendra
