#pragma once

#include "calendar/calendar_entry.h"
#include "records/calendar_day.h"
#include "storage/blocks.h"
#include "storage/database_text.h"
#include "storage/result.h"

#include <filesystem>
#include <optional>
#include <string>
#include <unordered_set>

namespace plendra {

// A time of day as the entry editor compares it: two integers.
struct HourMinute {
    long long hour;
    long long minute;
};

// The checks of the entry editor before a save, in their order; the first that fails gives
// its message. Today and now are the local date and time of the check.
//   1. "Дата введена не полностью." when day, month or year is empty;
//   2. "Отсутствует текст записи." when the text is empty;
//   3. with start and end time all given: "Времена начала и окончания противоречивы." when the
//      start lies after the end, and otherwise the entry is accepted without checks 4 and 5;
//   4. "Дата записи уже прошла." for a past entry date;
//   5. "Время сигнала уже прошло." for a signal time given for today that is not later than
//      now (the same minute counts as passed).
Result<void> ValidateCalendarEntry(const CalendarEntry& entry, CalendarDay today, HourMinute now);

// Checks 1 to 3 of ValidateCalendarEntry alone: those that do not depend on today and now, for
// entries that come from outside the editor (an import), which may well lie in the past.
Result<void> ValidateCalendarFields(const CalendarEntry& entry);

// The number fields of the editor, corrected after each change of their text.
enum class CalendarInput {
    Day,
    Month,
    Year,
    StartHour,
    StartMinute,
    EndHour,
    EndMinute,
    SignalHour,
    SignalMinute,
};

// The editor's corrections after the text of changed changed, only on fields that are not
// empty: an hour above 23 becomes "23", a minute above 59 "59"; a month above 12 becomes "12"
// and a day above 31 "31"; after a change of day, month or year the day is cut to the length of
// the month as the task editor's due date is (CorrectDayAndMonth).
CalendarEntry CorrectCalendarInput(const CalendarEntry& typed, CalendarInput changed);

// The places list after a save with place typed: when place is none of the items shown
// (exact comparison, an empty place too), the items with it added last; otherwise none, and
// the list stays as it is.
std::optional<Lines> PlacesWithTyped(const Lines& items, const std::string& place);

// The entry on the same next-signal date whose time span overlaps the one of entry, when all
// four times of entry are given. Other entries count only with all four of their times given;
// spans that only touch, share a start or an end, or are equal do not overlap. Four passes
// from the top, each stopping at its first match: entry starts inside the other and ends
// after it; starts before it and ends inside it; lies inside it; holds it. The number found by
// the last pass that found one. The conversion error of a date, time or number line of
// another entry that is no number.
Result<std::optional<RecordNumber>> FindOverlappingEntry(const DatabaseText& text,
                                                         const CalendarEntry& entry);

// What a save of the entry editor did.
struct SavedCalendarEntry {
    RecordNumber number;
    // An entry the saved one overlaps, to offer for editing.
    std::optional<RecordNumber> overlapping;
    // The places list with the typed place added, when it was added.
    std::optional<Lines> places;
};

// The save of the entry editor: the places list gains the typed place (when the database has
// one), an edited entry (edited = its number) is removed, the overlap is looked up among the
// entries left, and the entry is appended with a new number from the counter under
// counterBase. Its next-signal date is its entry date; a repeating entry dated before today
// gets the first of its occurrences from today on instead, as the login's advance would move
// it. On an error the text is as before (the counter may have moved on).
Result<SavedCalendarEntry> SaveCalendarEntry(DatabaseText& text, std::optional<RecordNumber> edited,
                                             const CalendarEntry& entry, const Lines& placeItems,
                                             CalendarDay today,
                                             const std::filesystem::path& counterBase);

// Appends entries that come from outside the editor (an import) exactly as they stand, their
// next-signal dates included, each with a new number from the counter under counterBase. Their
// places join the places list as the editor's save adds them, and their categories, when given
// and not yet listed, the categories list; the lists are read once, when the appender is made,
// and written once, by WriteLists (a database without such a list, or with one never closed,
// keeps it as it is).
class CalendarEntryAppender {
  public:
    explicit CalendarEntryAppender(const DatabaseText& text);

    // Appends the entry of fields (CalendarEntryFields); its number. A place or category equal
    // to its list's closing line is refused ("Строка списка не может совпадать со служебной
    // строкой </places>."), and then, as on a counter error, nothing is appended.
    Result<RecordNumber> Append(DatabaseText& text, const Lines& fields,
                                const std::filesystem::path& counterBase);
    // Writes the places and categories the appended entries added to the lists.
    void WriteLists(DatabaseText& text) const;

  private:
    // A list as read, with what the entries added to it.
    struct ListAdditions {
        ListKind kind;
        std::optional<Lines> entries;  // none when the text has no such list
        std::unordered_set<std::string> listed;
        std::size_t read = 0;  // entries that were there before
    };
    ListAdditions places_;
    ListAdditions categories_;
};

}  // namespace plendra
