#pragma once

#include "records/calendar_day.h"
#include "storage/database_text.h"
#include "storage/result.h"

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace plendra {

// The five kinds of legacy calendar entry, each kept in a folder of its own below "calend".
enum class LegacyCalendarKind { OneOff, Daily, Weekly, Monthly, Yearly };
inline constexpr std::array<LegacyCalendarKind, 5> kLegacyCalendarKinds = {
    LegacyCalendarKind::OneOff, LegacyCalendarKind::Daily, LegacyCalendarKind::Weekly,
    LegacyCalendarKind::Monthly, LegacyCalendarKind::Yearly};

std::filesystem::path LegacyCalendarFolder(const std::filesystem::path& base,
                                           LegacyCalendarKind kind);

// Which open legacy tasks a task view shows.
enum class TaskSelection {
    DueOrOverdue,  // the task section and tasks "Все"
    Overdue,       // "Просроченные"
    High,          // "Высокий": due today with "1.Высокий"
    Normal,        // "Нормальный": due today with "2.Средний"
    Low,           // "Низкий": due today with "3.Низкий"
};

// The text (Windows-1251 lines) of the all-in-one window as far as it could be built; a failure (a
// missing list or record file, too few lines, a weekly day that is no number) stops the building
// there and the lines before it stay.
struct AllInOneText {
    Lines lines;
    std::optional<Error> failure;
};

// A day or month part of a legacy date matches value when it is value in decimal, with or
// without one leading "0"; a year part when it is value in decimal.
bool DayOrMonthMatches(std::string_view part, long long value);
bool YearMatches(std::string_view part, long long value);

// What the window shows when it opens: the five calendar sections, then the task section.
AllInOneText AllInOneOnShow(const std::filesystem::path& base, CalendarDay today);
// One calendar section, or all five (no kind).
AllInOneText AllInOneCalendar(const std::filesystem::path& base, CalendarDay today,
                              std::optional<LegacyCalendarKind> kind);
// The due entries of every kind whose category equals category, without section titles.
AllInOneText AllInOneCategory(const std::filesystem::path& base, CalendarDay today,
                              std::string_view categoryCp1251);
// The selected open tasks, without a title.
AllInOneText AllInOneTasks(const std::filesystem::path& base, CalendarDay today,
                           TaskSelection selection);

// The distinct non-empty categories of every legacy calendar entry, in the kinds' order and
// then list order, for the category filter; folders that cannot be read add nothing.
Lines LegacyCategories(const std::filesystem::path& base);

}  // namespace plendra
