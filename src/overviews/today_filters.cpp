#include "overviews/today_filters.h"

#include "calendar/calendar_entry.h"
#include "records/record_reading.h"
#include "records/task_records.h"
#include "storage/blocks.h"
#include "storage/integer_text.h"

#include <algorithm>
#include <cstdint>
#include <memory>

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

// What the day's choice reads of every whole calendar entry and task, in database order, read
// from the text once for each revision of it (and its size: a text moved from is empty): the
// dates as integers, or none when a line is no number (its error is taken from the lines again
// when it is to be given).
struct DayBlocks {
    enum class Repetition : std::uint8_t { Other, Daily, Monthly, Yearly };
    struct Entry {
        std::size_t tagLine;
        std::optional<CalendarDay> next;
        Repetition repetition;
    };
    struct Task {
        std::size_t tagLine;
        std::optional<CalendarDay> due;
    };
    std::uint64_t revision = 0;
    std::size_t size = 0;
    std::vector<Entry> entries;
    std::vector<Task> tasks;
};

Result<CalendarDay> TaskDue(const DatabaseText& text, std::size_t tagLine) {
    return DayFromLines(text.Line(tagLine + task_line::kDay),
                        text.Line(tagLine + task_line::kMonth),
                        text.Line(tagLine + task_line::kYear));
}

DayBlocks::Repetition RepetitionOf(std::string_view code) {
    if (code == RepeatCode(Repeat::Daily)) {
        return DayBlocks::Repetition::Daily;
    }
    if (code == RepeatCode(Repeat::Monthly)) {
        return DayBlocks::Repetition::Monthly;
    }
    if (code == RepeatCode(Repeat::Yearly)) {
        return DayBlocks::Repetition::Yearly;
    }
    return DayBlocks::Repetition::Other;
}

std::shared_ptr<const DayBlocks> BlocksOfDay(const DatabaseText& text) {
    thread_local std::shared_ptr<const DayBlocks> kept;
    if (kept && kept->revision == text.Revision() && kept->size == text.Size()) {
        return kept;
    }
    auto blocks = std::make_shared<DayBlocks>();
    blocks->revision = text.Revision();
    blocks->size = text.Size();
    const std::size_t size = text.Size();
    ForEachRecordOf(
        text, {RecordKind::Calendar, RecordKind::Task}, [&](RecordKind kind, std::size_t tagLine) {
            if (kind == RecordKind::Calendar) {
                if (tagLine + calendar_line::kLength <= size) {
                    const Result<CalendarDay> next = NextSignalDateAt(text, tagLine);
                    blocks->entries.push_back(
                        {tagLine, next ? std::optional(*next) : std::nullopt,
                         RepetitionOf(EntryLine(text, tagLine, calendar_line::kRepeat))});
                }
            } else if (BlockLength(text, kind, tagLine)) {
                const Result<CalendarDay> due = TaskDue(text, tagLine);
                blocks->tasks.push_back({tagLine, due ? std::optional(*due) : std::nullopt});
            }
        });
    kept = std::move(blocks);
    return kept;
}

// Entries that occur on the viewed day by their next-signal date and repeat code: the one-off
// and weekly ones only on that date, daily ones always, monthly ones on the same day of the
// month, yearly ones on the same day and month. The entry date is not looked at. Entries are
// kept by their tag lines, and the filters read the lines they compare where they are.
Result<std::vector<std::size_t>> EntriesOfDay(const DatabaseText& text, const DayBlocks& blocks,
                                              CalendarDay viewed) {
    using Repetition = DayBlocks::Repetition;
    std::vector<std::size_t> entries;
    for (const DayBlocks::Entry& entry : blocks.entries) {
        if (!entry.next) {
            return NextSignalDateAt(text, entry.tagLine).Error();
        }
        const CalendarDay& next = *entry.next;
        const bool sameDay = next.day == viewed.day;
        const bool occurs =
            (sameDay && next.month == viewed.month && next.year == viewed.year) ||
            entry.repetition == Repetition::Daily ||
            (entry.repetition == Repetition::Monthly && sameDay) ||
            (entry.repetition == Repetition::Yearly && sameDay && next.month == viewed.month);
        if (occurs) {
            entries.push_back(entry.tagLine);
        }
    }
    return entries;
}

// Keeps the entries whose line at offset keep accepts.
template <typename Keep>
void KeepOnly(const DatabaseText& text, std::vector<std::size_t>& entries, std::size_t offset,
              Keep keep) {
    std::erase_if(entries,
                  [&](std::size_t tagLine) { return !keep(EntryLine(text, tagLine, offset)); });
}

// Drops the entries whose times lie wholly before from or after to; an entry starting at the
// hour to is kept only when it starts on the full hour. Entries without a start hour, start
// minute or end hour stay.
Result<void> KeepHourRange(const DatabaseText& text, std::vector<std::size_t>& entries,
                           long long from, long long to) {
    using namespace calendar_line;
    std::vector<std::size_t> kept;
    for (const std::size_t entry : entries) {
        const std::string_view startHourLine = EntryLine(text, entry, kStartHour);
        const std::string_view startMinuteLine = EntryLine(text, entry, kStartMinute);
        const std::string_view endHourLine = EntryLine(text, entry, kEndHour);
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

// The tag lines of the day's entries that pass the calendar filters.
Result<std::vector<std::size_t>> FilteredEntries(const DatabaseText& text, const DayBlocks& blocks,
                                                 CalendarDay viewed, const TodayFilters& filters) {
    using namespace calendar_line;
    Result<std::vector<std::size_t>> found = EntriesOfDay(text, blocks, viewed);
    if (!found) {
        return found.Error();
    }
    std::vector<std::size_t> entries = std::move(found).Value();
    if (filters.category) {
        KeepOnly(text, entries, kCategory,
                 [&](std::string_view line) { return line == *filters.category; });
    }
    if (filters.place) {
        KeepOnly(text, entries, kPlace,
                 [&](std::string_view line) { return line == *filters.place; });
    }
    if (filters.repeat) {
        const std::optional<std::string_view> code = RepeatCodeOfText(*filters.repeat);
        KeepOnly(text, entries, kRepeat,
                 [&](std::string_view line) { return code && line == *code; });
    }
    if (filters.signalOn) {
        KeepOnly(text, entries, kSignalStatus,
                 [](std::string_view line) { return line == kSignalOn; });
    }
    const Result<std::optional<std::pair<long long, long long>>> range = HourRange(filters);
    if (!range) {
        return range.Error();
    }
    if (*range) {
        if (const Result<void> kept =
                KeepHourRange(text, entries, (*range)->first, (*range)->second);
            !kept) {
            return kept.Error();
        }
    }
    return entries;
}

// Tasks due on or before the viewed day, done or not, narrowed by the task filters.
Result<std::vector<RecordRow>> TaskRowsOfDay(const DatabaseText& text, const DayBlocks& blocks,
                                             CalendarDay viewed, const TodayFilters& filters) {
    std::vector<RecordRow> rows;
    for (const auto& [tagLine, due] : blocks.tasks) {
        if (!due) {
            return TaskDue(text, tagLine).Error();
        }
        if (IsPastDay(viewed, *due)) {
            continue;
        }
        if (filters.priority &&
            std::string_view(text.Line(tagLine + task_line::kPriority)) != *filters.priority) {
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
    const std::shared_ptr<const DayBlocks> blocks = BlocksOfDay(text);
    const Result<std::vector<std::size_t>> entries =
        FilteredEntries(text, *blocks, viewed, filters);
    if (!entries) {
        return entries.Error();
    }
    Result<std::vector<RecordRow>> taskRows = TaskRowsOfDay(text, *blocks, viewed, filters);
    if (!taskRows) {
        return taskRows.Error();
    }
    std::vector<RecordRow> rows;
    rows.reserve(entries->size() + taskRows->size());
    for (const std::size_t entry : *entries) {
        const std::string number(EntryLine(text, entry, calendar_line::kNumber));
        rows.push_back(
            {{kCalendarWord, std::string(EntryLine(text, entry, calendar_line::kText)), number},
             number});
    }
    for (RecordRow& row : *taskRows) {
        rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace plendra
