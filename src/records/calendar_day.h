#pragma once

namespace plendra {

// A day of the calendar as the program compares dates: three integers.
struct CalendarDay {
    long long day;
    long long month;
    long long year;
};

// A past date: day, month and year strictly before today, compared as integers (year first,
// then month, then day), so today itself is not past.
constexpr bool IsPastDay(CalendarDay date, CalendarDay today) {
    if (date.year != today.year) {
        return date.year < today.year;
    }
    if (date.month != today.month) {
        return date.month < today.month;
    }
    return date.day < today.day;
}

// Every year divisible by four counts as a leap year, 1900 and 2100 included, as the day step of
// repeating entries counts.
constexpr bool IsLeapYear(long long year) {
    return year % 4 == 0;
}

// The days of month (1 to 12) in year: 31, 30, or 28 and 29 for February; 31 for any other
// month.
constexpr long long DaysInMonth(long long month, long long year) {
    switch (month) {
        case 4:
        case 6:
        case 9:
        case 11:
            return 30;
        case 2:
            return IsLeapYear(year) ? 29 : 28;
        default:
            return 31;
    }
}

// The day of the Gregorian calendar a stored date stands for, where another program must be
// given one that exists (there 1900 and 2100 have no 29 February): a day past the end of its month
// (29.02 of a common year, 31.04) is the month's last day. Every other date is itself.
constexpr CalendarDay ExistingDay(CalendarDay stored) {
    constexpr long long kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (stored.month < 1 || stored.month > 12) {
        return stored;
    }
    const bool leap = stored.year % 4 == 0 && (stored.year % 100 != 0 || stored.year % 400 == 0);
    const long long last = kMonthDays[stored.month - 1] + (stored.month == 2 && leap ? 1 : 0);
    return {stored.day > last ? last : stored.day, stored.month, stored.year};
}

constexpr bool operator==(CalendarDay a, CalendarDay b) {
    return a.day == b.day && a.month == b.month && a.year == b.year;
}

}  // namespace plendra
