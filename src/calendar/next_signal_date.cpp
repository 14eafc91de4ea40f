#include "calendar/next_signal_date.h"

namespace plendra {

namespace {

bool HasThirtyOneDays(long long month) {
    switch (month) {
        case 1:
        case 3:
        case 5:
        case 7:
        case 8:
        case 10:
        case 12:
            return true;
        default:
            return false;
    }
}

bool HasThirtyDays(long long month) {
    return month == 4 || month == 6 || month == 9 || month == 11;
}

long long FloorDiv(long long a, long long b) {
    const long long quotient = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? quotient - 1 : quotient;
}

// Beyond these the arithmetic below could overflow; no date the program writes comes close.
constexpr long long kYearLimit = 1'000'000'000'000LL;
constexpr long long kDayLimit = 1'000'000LL;

// A date the day-step rule keeps as it is: a month 1 to 12 and a day within its length.
bool IsCalendarDate(CalendarDay date) {
    return date.month >= 1 && date.month <= 12 && date.day >= 1 &&
           date.day <= DaysInMonth(date.month, date.year) && date.year > -kYearLimit &&
           date.year < kYearLimit;
}

constexpr long long kDaysPerCycle = 4 * 365 + 1;

// Days from 1.1 of year 0 in the calendar of the day-step rule, where every year divisible by
// 4 has a 29 February. For such dates one step of the rule is one day added.
long long DayNumber(CalendarDay date) {
    long long days = 365 * date.year + FloorDiv(date.year + 3, 4);
    for (long long month = 1; month < date.month; ++month) {
        days += DaysInMonth(month, date.year);
    }
    return days + date.day - 1;
}

CalendarDay DateOfDayNumber(long long days) {
    const long long cycle = FloorDiv(days, kDaysPerCycle);
    long long rest = days - cycle * kDaysPerCycle;
    long long year = cycle * 4;
    // The first year of each cycle is the leap year.
    if (rest >= 366) {
        rest -= 366;
        year += 1 + rest / 365;
        rest %= 365;
    }
    long long month = 1;
    while (rest >= DaysInMonth(month, year)) {
        rest -= DaysInMonth(month, year);
        ++month;
    }
    return {rest + 1, month, year};
}

// The first date of the steps of size days from a past calendar date that is not past.
CalendarDay StepPastToday(CalendarDay next, long long days, CalendarDay today) {
    const long long from = DayNumber(next);
    const long long to = DayNumber(today);
    const long long steps = (to - from + days - 1) / days;
    return DateOfDayNumber(from + steps * days);
}

// Hand-made dates (day 0, day 31 in April, month 0) become calendar dates after a few steps
// or never; stepping them one by one up to this count tells which.
constexpr int kStepsToCalendarDate = 64;

}  // namespace

CalendarDay StepDays(CalendarDay date, long long days) {
    date.day += days;
    if (date.day > 31 && HasThirtyOneDays(date.month)) {
        date.day -= 31;
        ++date.month;
        if (date.month == 13) {
            date.month = 1;
            ++date.year;
        }
    }
    if (date.day > 30 && HasThirtyDays(date.month)) {
        date.day -= 30;
        ++date.month;
    }
    if (!IsLeapYear(date.year) && date.month == 2 && date.day > 28) {
        date.day -= 28;
        date.month = 3;
    }
    if (IsLeapYear(date.year) && date.month == 2 && date.day > 29) {
        date.day -= 29;
        date.month = 3;
    }
    return date;
}

CalendarDay OneRepetition(CalendarDay date, Repeat repeat) {
    switch (repeat) {
        case Repeat::None:
            return date;
        case Repeat::Daily:
            return StepDays(date, 1);
        case Repeat::Weekly:
            return StepDays(date, 7);
        case Repeat::Monthly:
            // A month beyond 12 (never written by the program) also goes on with 1 of the
            // next year, so that it cannot grow for ever.
            if (date.month >= 12) {
                return {date.day, 1, date.year + 1};
            }
            return {date.day, date.month + 1, date.year};
        case Repeat::Yearly:
            return {date.day, date.month, date.year + 1};
    }
    return date;
}

std::optional<CalendarDay> AdvancedSignalDate(CalendarDay next, Repeat repeat, CalendarDay today) {
    if (!IsPastDay(next, today)) {
        return next;
    }
    switch (repeat) {
        case Repeat::None:
            return next;
        case Repeat::Yearly: {
            // Every year before today's is past; today's year is past only before the day.
            CalendarDay moved{next.day, next.month, today.year};
            if (IsPastDay(moved, today)) {
                ++moved.year;
            }
            return moved;
        }
        case Repeat::Monthly: {
            for (int step = 0; step < kStepsToCalendarDate && (next.month < 1 || next.month > 12);
                 ++step) {
                next = OneRepetition(next, repeat);
            }
            if (next.month < 1 || next.month > 12) {
                return std::nullopt;
            }
            if (!IsPastDay(next, today)) {
                return next;
            }
            // Every month before today's is past; today's month is past only before the day.
            CalendarDay moved{next.day, today.month, today.year};
            if (IsPastDay(moved, today)) {
                moved = OneRepetition(moved, repeat);
            }
            return moved;
        }
        case Repeat::Daily:
        case Repeat::Weekly: {
            const long long days = repeat == Repeat::Daily ? 1 : 7;
            for (int step = 0; step < kStepsToCalendarDate && !IsCalendarDate(next); ++step) {
                if (next.day > kDayLimit || next.day < -kDayLimit) {
                    return std::nullopt;
                }
                next = StepDays(next, days);
                if (!IsPastDay(next, today)) {
                    return next;
                }
            }
            if (!IsCalendarDate(next)) {
                return std::nullopt;
            }
            return StepPastToday(next, days, today);
        }
    }
    return std::nullopt;
}

}  // namespace plendra
