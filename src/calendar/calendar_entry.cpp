/*
 * Turns the stored lines of a calendar block into a CalendarEntry and back into field lines, and
 * maps repeat codes to Repeat and back. Both block readers go through one template, so the offsets
 * of calendar_line are applied to the entry's fields in a single place. Dates stay text inside the
 * entry; EntryDate, NextSignalDate and NextSignalDateAt all end in DayFromLines, which makes them
 * integers.
 */
#include "calendar/calendar_entry.h"

#include "records/record_reading.h"
#include "storage/integer_text.h"

#include <array>

namespace plendra {

namespace {

struct RepeatName {
    Repeat repeat;
    std::string_view code;
};

// The order must follow the enumerators of Repeat, since RepeatCode uses the enum value as an
// index: Weekly is 2 and picks "w".
constexpr std::array<RepeatName, 5> kRepeatCodes = {{{Repeat::None, "n"},
                                                     {Repeat::Daily, "d"},
                                                     {Repeat::Weekly, "w"},
                                                     {Repeat::Monthly, "m"},
                                                     {Repeat::Yearly, "y"}}};

// Fits CalendarEntryAt to the reader that FindCalendarEntry passes on; the length is ignored
// because calendar_line fixes the offsets.
CalendarEntry ReadEntry(TextLines lines, std::size_t tagLine, std::size_t /*length*/) {
    return CalendarEntryAt(lines, tagLine);
}

// The entry whose block's line at offset is at(offset).
template <typename LineAt>
CalendarEntry EntryOf(const LineAt& at) {
    using namespace calendar_line;
    CalendarEntry entry;
    entry.number = at(kNumber);
    entry.day = at(kDay);
    entry.month = at(kMonth);
    entry.year = at(kYear);
    entry.category = at(kCategory);
    entry.place = at(kPlace);
    entry.text = at(kText);
    entry.startHour = at(kStartHour);
    entry.startMinute = at(kStartMinute);
    entry.endHour = at(kEndHour);
    entry.endMinute = at(kEndMinute);
    entry.repeat = at(kRepeat);
    entry.signalHour = at(kSignalHour);
    entry.signalMinute = at(kSignalMinute);
    entry.signalStatus = at(kSignalStatus);
    entry.nextDay = at(kNextDay);
    entry.nextMonth = at(kNextMonth);
    entry.nextYear = at(kNextYear);
    return entry;
}

}  // namespace

std::optional<Repeat> RepeatOfCode(std::string_view code) {
    // The comparison is exact, so "W" or an empty line finds nothing.
    for (const RepeatName& name : kRepeatCodes) {
        if (name.code == code) {
            return name.repeat;
        }
    }
    return std::nullopt;
}

std::string_view RepeatCode(Repeat repeat) {
    return kRepeatCodes[std::size_t(repeat)].code;
}

CalendarEntry CalendarEntryAt(TextLines lines, std::size_t tagLine) {
    // Each line is copied into its own string, so the entry stays valid after the database text
    // changes.
    return EntryOf([&](std::size_t offset) { return std::string(lines[tagLine + offset]); });
}

CalendarEntry CalendarEntryOfBlock(std::span<const std::string_view> block) {
    return EntryOf([&](std::size_t offset) { return std::string(block[offset]); });
}

Lines CalendarEntryFields(const CalendarEntry& entry) {
    // The item at index i belongs at block offset i + 2: repeat has index 10 here and kRepeat is
    // 12. Swapping two items would store them in each other's lines.
    return {entry.day,          entry.month,        entry.year,      entry.category,
            entry.place,        entry.text,         entry.startHour, entry.startMinute,
            entry.endHour,      entry.endMinute,    entry.repeat,    entry.signalHour,
            entry.signalMinute, entry.signalStatus, entry.nextDay,   entry.nextMonth,
            entry.nextYear};
}

void ForEachCalendarEntry(
    const DatabaseText& text,
    const std::function<void(std::size_t tagLine, const CalendarEntry&)>& visit) {
    ForEachWholeRecord(text, RecordKind::Calendar, [&](std::size_t tagLine, std::size_t) {
        // The entry is a temporary, so visit must copy whatever it wants to keep after it returns.
        visit(tagLine, CalendarEntryAt(text.Lines(), tagLine));
    });
}

void ForEachCalendarBlock(const DatabaseText& text,
                          const std::function<void(std::size_t tagLine)>& visit) {
    const std::size_t size = text.Size();
    ForEachRecord(text, RecordKind::Calendar, [&](std::size_t tagLine) {
        if (tagLine + calendar_line::kLength <= size) {
            visit(tagLine);
        }
    });
}

Result<CalendarDay> NextSignalDateAt(const DatabaseText& text, std::size_t tagLine) {
    using namespace calendar_line;
    return DayFromLines(EntryLine(text, tagLine, kNextDay), EntryLine(text, tagLine, kNextMonth),
                        EntryLine(text, tagLine, kNextYear));
}

Result<std::optional<CalendarEntry>> FindCalendarEntry(const DatabaseText& text,
                                                       RecordNumber number) {
    return FindContent(text, RecordKind::Calendar, number, ReadEntry);
}

Result<CalendarDay> DayFromLines(std::string_view day, std::string_view month,
                                 std::string_view year) {
    // Day, month and year are converted in this order, which decides whose error is returned when
    // several are bad. The calendar itself is not consulted here: 31, 2 and 2024 come back as they
    // are.
    const Result<long long> dayValue = ParseInteger(day);
    if (!dayValue) {
        return dayValue.Error();
    }
    const Result<long long> monthValue = ParseInteger(month);
    if (!monthValue) {
        return monthValue.Error();
    }
    const Result<long long> yearValue = ParseInteger(year);
    if (!yearValue) {
        return yearValue.Error();
    }
    return CalendarDay{*dayValue, *monthValue, *yearValue};
}

Result<CalendarDay> EntryDate(const CalendarEntry& entry) {
    return DayFromLines(entry.day, entry.month, entry.year);
}

Result<CalendarDay> NextSignalDate(const CalendarEntry& entry) {
    return DayFromLines(entry.nextDay, entry.nextMonth, entry.nextYear);
}

}  // namespace plendra
