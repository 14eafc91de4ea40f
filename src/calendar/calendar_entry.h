#pragma once

#include "records/calendar_day.h"
#include "storage/blocks.h"
#include "storage/database_text.h"
#include "storage/result.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace plendra {

// The lines of a calendar entry block, counted from its tag line "<calendar>". Every reader
// and writer of calendar entries uses these offsets and nothing else.
namespace calendar_line {
inline constexpr std::size_t kTag = 0;
inline constexpr std::size_t kNumber = 1;
// The entry date the user gave.
inline constexpr std::size_t kDay = 2;
inline constexpr std::size_t kMonth = 3;
inline constexpr std::size_t kYear = 4;
inline constexpr std::size_t kCategory = 5;
inline constexpr std::size_t kPlace = 6;
inline constexpr std::size_t kText = 7;
// Start and end time; each line may be empty.
inline constexpr std::size_t kStartHour = 8;
inline constexpr std::size_t kStartMinute = 9;
inline constexpr std::size_t kEndHour = 10;
inline constexpr std::size_t kEndMinute = 11;
// "n", "d", "w", "m" or "y".
inline constexpr std::size_t kRepeat = 12;
// Signal time; each line may be empty.
inline constexpr std::size_t kSignalHour = 13;
inline constexpr std::size_t kSignalMinute = 14;
// "1" signal on, "0" off.
inline constexpr std::size_t kSignalStatus = 15;
// The date of the entry's next occurrence: what signals, the overlap warning and the day's
// overview work with.
inline constexpr std::size_t kNextDay = 16;
inline constexpr std::size_t kNextMonth = 17;
inline constexpr std::size_t kNextYear = 18;
inline constexpr std::size_t kClosingTag = 19;
// Lines of the whole block.
inline constexpr std::size_t kLength = 20;
}  // namespace calendar_line

// The repeat rule of an entry and its stored codes.
enum class Repeat { None, Daily, Weekly, Monthly, Yearly };

// The repeat rule a stored code names; none for a code the program never writes.
std::optional<Repeat> RepeatOfCode(std::string_view code);
// "n", "d", "w", "m", "y".
std::string_view RepeatCode(Repeat repeat);

inline constexpr std::string_view kSignalOn = "1";
inline constexpr std::string_view kSignalOff = "0";

// The fields of one calendar entry as stored: Windows-1251 texts, digits exactly as they were
// typed or written ("5" and "05" both occur). It is also what a window fills the entry editor
// from when it opens it for a new entry; the next-signal date is then not used, since saving
// always writes it equal to the entry date.
struct CalendarEntry {
    std::string number;
    std::string day;
    std::string month;
    std::string year;
    std::string category;
    std::string place;
    std::string text;
    std::string startHour;
    std::string startMinute;
    std::string endHour;
    std::string endMinute;
    std::string repeat = "n";
    std::string signalHour;
    std::string signalMinute;
    std::string signalStatus = "0";
    std::string nextDay;
    std::string nextMonth;
    std::string nextYear;
};

// The entry whose tag line is tagLine; the block must be whole (kLength lines from tagLine).
CalendarEntry CalendarEntryAt(TextLines lines, std::size_t tagLine);
// The entry of a whole block's lines, its tag line first.
CalendarEntry CalendarEntryOfBlock(std::span<const std::string_view> block);

// The lines of the block between the number and the closing tag (offsets 2 to 18), in order,
// for AppendRecord and friends.
Lines CalendarEntryFields(const CalendarEntry& entry);

// Calls visit(tagLine, entry) with every whole calendar entry, from the top; a block running
// past the end of the text is passed over.
void ForEachCalendarEntry(
    const DatabaseText& text,
    const std::function<void(std::size_t tagLine, const CalendarEntry&)>& visit);

// Calls visit(tagLine) with every whole calendar entry block, from the top, without reading
// its fields: for scans that look at a few lines of each entry (see EntryLine).
void ForEachCalendarBlock(const DatabaseText& text,
                          const std::function<void(std::size_t tagLine)>& visit);

// The line at offset (calendar_line) of the whole entry block at tagLine.
inline std::string_view EntryLine(const DatabaseText& text, std::size_t tagLine,
                                  std::size_t offset) {
    return text.Line(tagLine + offset);
}

// The next-signal date of the whole entry block at tagLine, as NextSignalDate gives it.
Result<CalendarDay> NextSignalDateAt(const DatabaseText& text, std::size_t tagLine);

// The first calendar entry with number; none when there is none. An error for an entry on the
// way whose number line is no number.
Result<std::optional<CalendarEntry>> FindCalendarEntry(const DatabaseText& text,
                                                       RecordNumber number);

// The entry date and the next-signal date as integers; the conversion error of the first line
// that is no number.
Result<CalendarDay> EntryDate(const CalendarEntry& entry);
Result<CalendarDay> NextSignalDate(const CalendarEntry& entry);

// A date from three stored lines; the conversion error of the first that is no number.
Result<CalendarDay> DayFromLines(std::string_view day, std::string_view month,
                                 std::string_view year);

}  // namespace plendra
