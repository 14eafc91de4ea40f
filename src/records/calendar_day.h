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

}  // namespace plendra
