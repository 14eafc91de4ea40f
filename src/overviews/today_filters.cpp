#include "overviews/today_filters.h"

#include "calendar/calendar_entry.h"
#include "records/record_reading.h"
#include "records/task_records.h"
#include "storage/blocks.h"
#include "storage/integer_text.h"

#include <algorithm>

namespace plendra {

// "Без повтора", "Ежедневный", "Еженедельный", "Ежемесячный", "Ежегодный" in Windows-1251.
const std::array<std::string, 5> kTodayRepeatTexts = {
    "\xC1\xE5\xE7 \xEF\xEE\xE2\xF2\xEE\xF0\xE0", "\xC5\xE6\xE5\xE4\xED\xE5\xE2\xED\xFB\xE9",
    "\xC5\xE6\xE5\xED\xE5\xE4\xE5\xEB\xFC\xED\xFB\xE9",
    "\xC5\xE6\xE5\xEC\xE5\xF1\xFF\xF7\xED\xFB\xE9", "\xC5\xE6\xE5\xE3\xEE\xE4\xED\xFB\xE9"};

namespace {

// The repeat rules of kTodayRepeatTexts, in their order.
constexpr std::array<Repeat, 5> kRepeatsOfTexts = {Repeat::None, Repeat::Daily, Repeat::Weekly,
                                                   Repeat::Monthly, Repeat::Yearly};

// "Календарь" and "Задача" in Windows-1251.
const std::string kCalendarWord = "\xCA\xE0\xEB\xE5\xED\xE4\xE0\xF0\xFC";
const std::string kTaskWord = "\xC7\xE0\xE4\xE0\xF7\xE0";

constexpr const char* kRangeOrder =
    "Ошибка промежутка времени: час начала больше или совпадает с часом окончания.";
constexpr const char* kRangeMissing = "Поля промежутка времени не заполнены.";

// The tag lines of the whole calendar entries and tasks, each in database order: one pass over
// the text for both lists.
struct DayBlocks {
    std::vector<std::size_t> entries;
    std::vector<std::size_t> tasks;
};

DayBlocks BlocksOfDay(const DatabaseText& text) {
    DayBlocks blocks;
    const std::size_t size = text.Size();
    ForEachRecordOf(text, {RecordKind::Calendar, RecordKind::Task},
                    [&](RecordKind kind, std::size_t tagLine) {
                        if (kind == RecordKind::Calendar) {
                            if (tagLine + calendar_line::kLength <= size) {
                                blocks.entries.push_back(tagLine);
                            }
                        } else if (BlockLength(text, kind, tagLine)) {
                            blocks.tasks.push_back(tagLine);
                        }
                    });
    return blocks;
}

// Entries that occur on the viewed day by their next-signal date and repeat code: the one-off
// and weekly ones only on that date, daily ones always, monthly ones on the same day of the
// month, yearly ones on the same day and month. The entry date is not looked at. Only the
// entries of the day are read whole.
Result<std::vector<CalendarEntry>> EntriesOfDay(const DatabaseText& text,
                                                const std::vector<std::size_t>& tagLines,
                                                CalendarDay viewed) {
    std::vector<CalendarEntry> entries;
    for (const std::size_t tagLine : tagLines) {
        const Result<CalendarDay> next = NextSignalDateAt(text, tagLine);
        if (!next) {
            return next.Error();
        }
        const std::string_view repeat = EntryLine(text, tagLine, calendar_line::kRepeat);
        const bool sameDay = next->day == viewed.day;
        const bool occurs =
            (sameDay && next->month == viewed.month && next->year == viewed.year) ||
            repeat == RepeatCode(Repeat::Daily) ||
            (repeat == RepeatCode(Repeat::Monthly) && sameDay) ||
            (repeat == RepeatCode(Repeat::Yearly) && sameDay && next->month == viewed.month);
        if (occurs) {
            entries.push_back(CalendarEntryAt(text.Lines(), tagLine));
        }
    }
    return entries;
}

template <typename Keep>
void KeepOnly(std::vector<CalendarEntry>& entries, Keep keep) {
    std::erase_if(entries, [&](const CalendarEntry& entry) { return !keep(entry); });
}

// Drops the entries whose times lie wholly before from or after to; an entry starting at the
// hour to is kept only when it starts on the full hour. Entries without a start hour, start
// minute or end hour stay.
Result<void> KeepHourRange(std::vector<CalendarEntry>& entries, long long from, long long to) {
    std::vector<CalendarEntry> kept;
    for (CalendarEntry& entry : entries) {
        const CalendarEntry& f = entry;
        if (f.startHour.empty() || f.startMinute.empty() || f.endHour.empty()) {
            kept.push_back(std::move(entry));
            continue;
        }
        const Result<long long> startHour = ParseInteger(f.startHour);
        if (!startHour) {
            return startHour.Error();
        }
        const Result<long long> startMinute = ParseInteger(f.startMinute);
        if (!startMinute) {
            return startMinute.Error();
        }
        const Result<long long> endHour = ParseInteger(f.endHour);
        if (!endHour) {
            return endHour.Error();
        }
        const bool before = *startHour < from && *endHour < from;
        const bool after = *startHour > to && *endHour > to;
        const bool startsLate = *startHour == to && *startMinute > 0;
        if (!before && !after && !startsLate) {
            kept.push_back(std::move(entry));
        }
    }
    entries = std::move(kept);
    return {};
}

// The hour range check, made whether or not the range filter is on; the range when it is on.
Result<std::optional<std::pair<long long, long long>>> HourRange(const TodayFilters& filters) {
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

Result<std::vector<CalendarEntry>> FilteredEntries(const DatabaseText& text,
                                                   const std::vector<std::size_t>& tagLines,
                                                   CalendarDay viewed,
                                                   const TodayFilters& filters) {
    Result<std::vector<CalendarEntry>> found = EntriesOfDay(text, tagLines, viewed);
    if (!found) {
        return found.Error();
    }
    std::vector<CalendarEntry> entries = std::move(found).Value();
    if (filters.category) {
        KeepOnly(entries, [&](const CalendarEntry& f) { return f.category == *filters.category; });
    }
    if (filters.place) {
        KeepOnly(entries, [&](const CalendarEntry& f) { return f.place == *filters.place; });
    }
    if (filters.repeat) {
        const std::optional<std::string_view> code = RepeatCodeOfText(*filters.repeat);
        KeepOnly(entries, [&](const CalendarEntry& f) { return code && f.repeat == *code; });
    }
    if (filters.signalOn) {
        KeepOnly(entries, [](const CalendarEntry& f) { return f.signalStatus == kSignalOn; });
    }
    const Result<std::optional<std::pair<long long, long long>>> range = HourRange(filters);
    if (!range) {
        return range.Error();
    }
    if (*range) {
        if (const Result<void> kept = KeepHourRange(entries, (*range)->first, (*range)->second);
            !kept) {
            return kept.Error();
        }
    }
    return entries;
}

// Tasks due on or before the viewed day, done or not, narrowed by the task filters.
Result<std::vector<RecordRow>> TaskRowsOfDay(const DatabaseText& text,
                                             const std::vector<std::size_t>& tagLines,
                                             CalendarDay viewed, const TodayFilters& filters) {
    std::vector<RecordRow> rows;
    for (const std::size_t tagLine : tagLines) {
        const Result<CalendarDay> due = DayFromLines(text.Line(tagLine + task_line::kDay),
                                                     text.Line(tagLine + task_line::kMonth),
                                                     text.Line(tagLine + task_line::kYear));
        if (!due) {
            return due.Error();
        }
        if (IsPastDay(viewed, *due)) {
            continue;
        }
        if (filters.priority && text.Line(tagLine + task_line::kPriority) != *filters.priority) {
            continue;
        }
        if (filters.onlyOverdue && !IsPastDay(*due, viewed)) {
            continue;
        }
        const std::string number(text.Line(tagLine + task_line::kNumber));
        rows.push_back(
            {{kTaskWord, std::string(text.Line(tagLine + task_line::kComment)), number}, number});
    }
    return rows;
}

}  // namespace

std::optional<std::string_view> RepeatCodeOfText(std::string_view text) {
    const auto found = std::find(kTodayRepeatTexts.begin(), kTodayRepeatTexts.end(), text);
    if (found == kTodayRepeatTexts.end()) {
        return std::nullopt;
    }
    return RepeatCode(kRepeatsOfTexts[std::size_t(found - kTodayRepeatTexts.begin())]);
}

std::string CappedHour(std::string_view typed) {
    const std::optional<long long> value = TryParseInteger(typed);
    return value && *value > 24 ? "24" : std::string(typed);
}

Result<std::vector<RecordRow>> RunTodayFilters(const DatabaseText& text, CalendarDay viewed,
                                               const TodayFilters& filters) {
    const DayBlocks blocks = BlocksOfDay(text);
    const Result<std::vector<CalendarEntry>> entries =
        FilteredEntries(text, blocks.entries, viewed, filters);
    if (!entries) {
        return entries.Error();
    }
    Result<std::vector<RecordRow>> taskRows = TaskRowsOfDay(text, blocks.tasks, viewed, filters);
    if (!taskRows) {
        return taskRows.Error();
    }
    std::vector<RecordRow> rows;
    rows.reserve(entries->size() + taskRows->size());
    for (const CalendarEntry& entry : *entries) {
        rows.push_back({{kCalendarWord, entry.text, entry.number}, entry.number});
    }
    for (RecordRow& row : *taskRows) {
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace plendra
