#pragma once

#include "calendar/calendar_entry.h"
#include "records/calendar_day.h"
#include "storage/blocks.h"
#include "storage/database_text.h"
#include "storage/record_rows.h"
#include "storage/result.h"
#include "storage/saved_change.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace plendra {

// The list text of a repeat code: "(нет)", "Ежедневный", "Еженедельный", "Ежемесячный",
// "Ежегодный" (Windows-1251); empty for a code the program never writes.
std::string RepeatListText(std::string_view code);

// Rows of the calendar list, one per entry in database order (the page sorts them): date,
// category, place, text, start time, end time, repeat, signal time, "on"/"off", next-signal
// date, all joined from the lines as stored ("." for dates, ":" for times, so an empty time
// shows as ":"); the row's number is the entry's number line.
RecordRows CalendarRows(const DatabaseText& text);

// The rows of the calendar list and the order it shows them in: order[k] is the row shown k-th.
// Rows go by entry date (year, month and day as integers), then by start time (hour, then
// minute); an entry without a start time comes before the timed ones of its day, one whose
// date is no number after every dated one, and entries alike keep their database order.
struct CalendarList {
    RecordRows rows;
    std::vector<std::uint32_t> order;
};
CalendarList CalendarListRows(const DatabaseText& text);

// Removes every calendar entry with number; how many. Nothing changes on an error.
Result<int> DeleteCalendarEntry(DatabaseText& text, RecordNumber number);

// Switches the signal of the first entry with number: "0" becomes "1", anything else "0".
// Refused with "Статус не может быть изменен из-за отсутствия времени сигнала" when its signal
// hour or minute is empty. False when there is no such entry (nothing changes then).
Result<bool> ToggleCalendarSignal(DatabaseText& text, RecordNumber number);

// Removes the one-off entries whose entry date is past; repeating entries stay whatever their
// dates, and so does every other block. Each is removed by its own block, so a repeating or
// future entry that shares its number with a removed one stays. How many were removed; on a
// date that is no number nothing is removed.
Result<int> DeletePastCalendarEntries(DatabaseText& text, CalendarDay today);
// The blocks DeletePastCalendarEntries removes, in text order, the text unchanged.
Result<std::vector<LineRange>> PastCalendarEntries(const DatabaseText& text, CalendarDay today);

// Moves the next-signal date of every repeating entry with number one repetition forward when
// it is past, writing the three lines without leading zeros; how many moved.
Result<int> AdvanceNextSignalDate(DatabaseText& text, RecordNumber number, CalendarDay today);

// A repeating entry whose next-signal date is to move, and where to.
struct SignalDateMove {
    std::size_t tagLine;
    CalendarDay to;
};

// Where AdvanceNextSignalDate, called pass after pass for every repeating entry with a past
// next-signal date until a pass finds none, leaves each entry: computed per entry in one scan.
// Entries already today or later, one-off entries and those no repetition can bring out of the
// past are not listed. The conversion error of the first repeating entry whose next-signal
// date is no number.
Result<std::vector<SignalDateMove>> PlanNextSignalDates(const DatabaseText& text,
                                                        CalendarDay today);

// Writes the planned dates into their entries, as decimal text without leading zeros.
void ApplyNextSignalDates(DatabaseText& text, const std::vector<SignalDateMove>& moves);

// AdvanceAllNextSignalDates: every repeating entry's next-signal date moved to today or the
// first of its dates after today, and the text saved once, only when some entry moved (no save
// at all otherwise). How many entries moved; on an error the text is as before.
Result<int> AdvanceAllNextSignalDates(DatabaseText& text, const DatabaseSaver& save,
                                      CalendarDay today);

}  // namespace plendra
