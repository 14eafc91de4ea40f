#pragma once

// How the Today list chooses the day's rows, shared by its two readers: over a database text
// held as lines, and over a file's decoded bytes as they are read. The choice reads blocks only
// through line(block, offset), so that both give the same rows.

#include "calendar/calendar_entry.h"
#include "overviews/today_filters.h"
#include "records/calendar_day.h"
#include "records/task_records.h"
#include "storage/integer_text.h"
#include "storage/result.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace plendra::day_rules {

// "Календарь" and "Задача" in Windows-1251.
inline const std::string kCalendarWord = "\xCA\xE0\xEB\xE5\xED\xE4\xE0\xF0\xFC";
inline const std::string kTaskWord = "\xC7\xE0\xE4\xE0\xF7\xE0";

inline constexpr const char* kRangeOrder =
    "Ошибка промежутка времени: час начала больше или совпадает с часом окончания.";
inline constexpr const char* kRangeMissing = "Поля промежутка времени не заполнены.";

enum class Repetition : std::uint8_t { Other, Daily, Monthly, Yearly };

// A stored date as the day's choice compares it. Every date the program writes fits three
// 32-bit integers, which keeps the choice's list of every entry and task small; a date with a
// wider number is read from its lines again when it is compared, and one that is no number
// when its error is to be given.
struct StoredDate {
    enum class Form : std::uint8_t { Narrow, Wide, NoNumber };
    std::int32_t day = 0;
    std::int32_t month = 0;
    std::int32_t year = 0;
    Form form = Form::NoNumber;
};

inline StoredDate StoreDate(const Result<CalendarDay>& date) {
    if (!date) {
        return {};
    }
    const auto narrow = [](long long value) {
        return value >= std::numeric_limits<std::int32_t>::min() &&
               value <= std::numeric_limits<std::int32_t>::max();
    };
    if (!narrow(date->day) || !narrow(date->month) || !narrow(date->year)) {
        return {0, 0, 0, StoredDate::Form::Wide};
    }
    return {std::int32_t(date->day), std::int32_t(date->month), std::int32_t(date->year),
            StoredDate::Form::Narrow};
}

// What the day's choice reads of a whole calendar entry: the block its lines are in (as the
// line source of the choice names it), its next-signal date and its repeat.
struct DayEntry {
    std::uint32_t block;
    StoredDate next;
    Repetition repetition;
};

// The same of a whole task: its block and due date.
struct DayTask {
    std::uint32_t block;
    StoredDate due;
};

// A block's name as a DayEntry or DayTask holds it.
inline std::uint32_t BlockName(std::size_t block) {
    if (block > std::numeric_limits<std::uint32_t>::max()) {
        throw std::length_error("Today list: more than 4 billion blocks");
    }
    return std::uint32_t(block);
}

inline Repetition RepetitionOf(std::string_view code) {
    if (code == RepeatCode(Repeat::Daily)) {
        return Repetition::Daily;
    }
    if (code == RepeatCode(Repeat::Monthly)) {
        return Repetition::Monthly;
    }
    if (code == RepeatCode(Repeat::Yearly)) {
        return Repetition::Yearly;
    }
    return Repetition::Other;
}

// line(block, offset) is the line at offset of the block: the choice below reads blocks only
// through it, so that a database text and the blocks kept from bytes read as they come give
// the same rows.
template <typename LineAt>
Result<CalendarDay> NextDateOf(const LineAt& line, std::size_t block) {
    using namespace calendar_line;
    return DayFromLines(line(block, kNextDay), line(block, kNextMonth), line(block, kNextYear));
}

template <typename LineAt>
Result<CalendarDay> DueOf(const LineAt& line, std::size_t block) {
    return DayFromLines(line(block, task_line::kDay), line(block, task_line::kMonth),
                        line(block, task_line::kYear));
}

// The stored date as integers; fromLines() reads it from its lines when it is wide or no number.
template <typename FromLines>
Result<CalendarDay> DateOf(const StoredDate& date, const FromLines& fromLines) {
    if (date.form == StoredDate::Form::Narrow) {
        return CalendarDay{date.day, date.month, date.year};
    }
    return fromLines();
}

// Entries occur on the viewed day by their next-signal date and repeat code: the one-off and
// weekly ones only on that date, daily ones always, monthly ones on the same day of the month,
// yearly ones on the same day and month. The entry date is not looked at.
inline bool OccursOn(const CalendarDay& next, Repetition repetition, CalendarDay viewed) {
    const bool sameDay = next.day == viewed.day;
    return (sameDay && next.month == viewed.month && next.year == viewed.year) ||
           repetition == Repetition::Daily || (repetition == Repetition::Monthly && sameDay) ||
           (repetition == Repetition::Yearly && sameDay && next.month == viewed.month);
}

// Tasks show from their due date on, done or not.
inline bool ShowsOn(const CalendarDay& due, CalendarDay viewed) {
    return !IsPastDay(viewed, due);
}

// Keeps the entries whose line at offset keep accepts.
template <typename LineAt, typename Keep>
void KeepOnly(const LineAt& line, std::vector<std::size_t>& entries, std::size_t offset,
              Keep keep) {
    std::erase_if(entries, [&](std::size_t block) { return !keep(line(block, offset)); });
}

// Drops the entries whose times lie wholly before from or after to; an entry starting at the
// hour to is kept only when it starts on the full hour. Entries without a start hour, start
// minute or end hour stay.
template <typename LineAt>
Result<void> KeepHourRange(const LineAt& line, std::vector<std::size_t>& entries, long long from,
                           long long to) {
    using namespace calendar_line;
    std::vector<std::size_t> kept;
    for (const std::size_t entry : entries) {
        const std::string_view startHourLine = line(entry, kStartHour);
        const std::string_view startMinuteLine = line(entry, kStartMinute);
        const std::string_view endHourLine = line(entry, kEndHour);
        if (startHourLine.empty() || startMinuteLine.empty() || endHourLine.empty()) {
            kept.push_back(entry);
            continue;
        }
        const Result<long long> startHour = ParseInteger(startHourLine);
        if (!startHour) {
            return startHour.Error();
        }
        const Result<long long> startMinute = ParseInteger(startMinuteLine);
        if (!startMinute) {
            return startMinute.Error();
        }
        const Result<long long> endHour = ParseInteger(endHourLine);
        if (!endHour) {
            return endHour.Error();
        }
        const bool before = *startHour < from && *endHour < from;
        const bool after = *startHour > to && *endHour > to;
        const bool startsLate = *startHour == to && *startMinute > 0;
        if (!before && !after && !startsLate) {
            kept.push_back(entry);
        }
    }
    entries = std::move(kept);
    return {};
}

// The hour range check, made whether or not the range filter is on; the range when it is on.
inline Result<std::optional<std::pair<long long, long long>>> HourRange(
    const TodayFilters& filters) {
    std::optional<long long> from;
    std::optional<long long> to;
    if (!filters.fromHour.empty()) {
        const Result<long long> value = ParseInteger(filters.fromHour);
        if (!value) {
            return value.Error();
        }
        from = *value;
    }
    if (!filters.toHour.empty()) {
        const Result<long long> value = ParseInteger(filters.toHour);
        if (!value) {
            return value.Error();
        }
        to = *value;
    }
    if (from && to && *from >= *to) {
        return Refusal(kRangeOrder);
    }
    if (!filters.hourRange) {
        return std::optional<std::pair<long long, long long>>();
    }
    if (!from || !to) {
        return Refusal(kRangeMissing);
    }
    return std::optional<std::pair<long long, long long>>(std::pair(*from, *to));
}

// The blocks of the day's entries that pass the calendar filters, in order. The first entry
// whose next-signal date is no number fails the whole list.
template <typename LineAt>
Result<std::vector<std::size_t>> FilteredEntries(const LineAt& line,
                                                 const std::vector<DayEntry>& all,
                                                 CalendarDay viewed, const TodayFilters& filters) {
    using namespace calendar_line;
    std::vector<std::size_t> entries;
    for (const DayEntry& entry : all) {
        const Result<CalendarDay> next =
            DateOf(entry.next, [&] { return NextDateOf(line, entry.block); });
        if (!next) {
            return next.Error();
        }
        if (OccursOn(*next, entry.repetition, viewed)) {
            entries.push_back(entry.block);
        }
    }
    if (filters.category) {
        KeepOnly(line, entries, kCategory,
                 [&](std::string_view text) { return text == *filters.category; });
    }
    if (filters.place) {
        KeepOnly(line, entries, kPlace,
                 [&](std::string_view text) { return text == *filters.place; });
    }
    if (filters.repeat) {
        const std::optional<std::string_view> code = RepeatCodeOfText(*filters.repeat);
        KeepOnly(line, entries, kRepeat,
                 [&](std::string_view text) { return code && text == *code; });
    }
    if (filters.signalOn) {
        KeepOnly(line, entries, kSignalStatus,
                 [](std::string_view text) { return text == kSignalOn; });
    }
    const Result<std::optional<std::pair<long long, long long>>> range = HourRange(filters);
    if (!range) {
        return range.Error();
    }
    if (*range) {
        if (const Result<void> kept =
                KeepHourRange(line, entries, (*range)->first, (*range)->second);
            !kept) {
            return kept.Error();
        }
    }
    return entries;
}

// The blocks of the tasks due on or before the viewed day, narrowed by the task filters. The
// first task whose due date is no number fails the whole list.
template <typename LineAt>
Result<std::vector<std::size_t>> FilteredTasks(const LineAt& line, const std::vector<DayTask>& all,
                                               CalendarDay viewed, const TodayFilters& filters) {
    std::vector<std::size_t> tasks;
    for (const DayTask& task : all) {
        const std::size_t block = task.block;
        const Result<CalendarDay> due = DateOf(task.due, [&] { return DueOf(line, block); });
        if (!due) {
            return due.Error();
        }
        if (!ShowsOn(*due, viewed)) {
            continue;
        }
        if (filters.priority && line(block, task_line::kPriority) != *filters.priority) {
            continue;
        }
        if (filters.onlyOverdue && !IsPastDay(*due, viewed)) {
            continue;
        }
        tasks.push_back(block);
    }
    return tasks;
}

// The rows of the day: reserve(how many), then emit(kind word, text, number) for the entries,
// then for the tasks; or the first error with no row emitted.
template <typename LineAt, typename Reserve, typename Emit>
Result<void> ChooseRows(const LineAt& line, const std::vector<DayEntry>& entries,
                        const std::vector<DayTask>& tasks, CalendarDay viewed,
                        const TodayFilters& filters, Reserve&& reserve, Emit&& emit) {
    const Result<std::vector<std::size_t>> shown = FilteredEntries(line, entries, viewed, filters);
    if (!shown) {
        return shown.Error();
    }
    const Result<std::vector<std::size_t>> due = FilteredTasks(line, tasks, viewed, filters);
    if (!due) {
        return due.Error();
    }
    reserve(shown->size() + due->size());
    for (const std::size_t block : *shown) {
        emit(std::string_view(kCalendarWord), line(block, calendar_line::kText),
             line(block, calendar_line::kNumber));
    }
    for (const std::size_t block : *due) {
        emit(std::string_view(kTaskWord), line(block, task_line::kComment),
             line(block, task_line::kNumber));
    }
    return {};
}

}  // namespace plendra::day_rules
