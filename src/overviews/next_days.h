#pragma once

#include "records/calendar_day.h"
#include "storage/database_text.h"
#include "storage/result.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace plendra {

// The day after day: months of 31, 30 and 28 days, February 29 days in every year divisible
// by four.
CalendarDay NextCalendarDay(CalendarDay day);

// One label of the next-31-days window.
struct DayLabel {
    long long day = 0;    // the day of the month shown
    bool marked = false;  // a one-off legacy entry falls on it
};

struct NextDays {
    // The labels filled, from today; fewer than 31 when the filling stopped at a failure.
    std::vector<DayLabel> labels;
    // The date and text of each marked day's entries, day by day, in list order.
    Lines entries;
    // Why the filling stopped: a missing list or entry file, a date part that is no integer.
    std::optional<Error> failure;
};

inline constexpr int kNextDaysCount = 31;

// Today and the thirty days after it, marked by the one-off entries of base/calend.
NextDays ReadNextDays(const std::filesystem::path& base, CalendarDay today);

}  // namespace plendra
