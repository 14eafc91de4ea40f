/*
 * Checks and corrects the typed fields of calendar entries, looks for entries whose time spans
 * overlap, and writes entries into the database text together with the places and categories
 * lists. Fields stay text lines and become integers only where they are compared; a conversion
 * error travels back through Result. A single save gathers what can fail first (closing-line
 * check, overlap, next-signal date, new number) and then edits the text. It does not run the
 * validation itself, so a caller validates beforehand. For many entries the appender is
 * constructed once, Append runs per entry and collects list additions in memory, and WriteLists
 * must follow to put them into the text.
 */
#include "calendar/calendar_editing.h"

#include "calendar/next_signal_date.h"
#include "records/task_records.h"
#include "storage/integer_text.h"
#include "storage/record_counter.h"

#include <algorithm>
#include <array>
#include <compare>
#include <utility>

namespace plendra {

namespace {

Result<long long> Number(const std::string& digits) {
    return ParseInteger(digits);
}

// A time from two lines; the conversion error of the first that is no number.
Result<HourMinute> TimeFromLines(const std::string& hour, const std::string& minute) {
    const Result<long long> hourValue = Number(hour);
    if (!hourValue) {
        return hourValue.Error();
    }
    const Result<long long> minuteValue = Number(minute);
    if (!minuteValue) {
        return minuteValue.Error();
    }
    return HourMinute{*hourValue, *minuteValue};
}

// The hour decides and the minute counts only within the same hour: 9:50 comes before 10:05
// although 50 is greater than 5.
std::strong_ordering Compare(HourMinute a, HourMinute b) {
    if (a.hour != b.hour) {
        return a.hour <=> b.hour;
    }
    return a.minute <=> b.minute;
}

// Strictly earlier; equal times give false. The overlap passes rely on this to leave out spans
// that merely touch.
bool Before(HourMinute a, HourMinute b) {
    return Compare(a, b) < 0;
}

bool SameDay(CalendarDay a, CalendarDay b) {
    return a.day == b.day && a.month == b.month && a.year == b.year;
}

// Tests only that the four lines are not empty, not that they are numbers. Callers ask this before
// SpanOf, so that a missing time means "no span" instead of a conversion error.
bool AllTimesGiven(const CalendarEntry& entry) {
    return !entry.startHour.empty() && !entry.startMinute.empty() && !entry.endHour.empty() &&
           !entry.endMinute.empty();
}

struct Span {
    HourMinute start;
    HourMinute end;
};

// Converts start before end, so the first unreadable line gives the error. The order of start and
// end is not checked here; ValidateCalendarFields does that.
Result<Span> SpanOf(const CalendarEntry& entry) {
    const Result<HourMinute> start = TimeFromLines(entry.startHour, entry.startMinute);
    if (!start) {
        return start.Error();
    }
    const Result<HourMinute> end = TimeFromLines(entry.endHour, entry.endMinute);
    if (!end) {
        return end.Error();
    }
    return Span{*start, *end};
}

// The four kinds of overlap, in the order they are looked for: the new span (s) starts inside
// the other (o) and ends after it; starts before it and ends inside it; lies inside it; holds
// it.
bool OverlapOfPass(int pass, const Span& s, const Span& o) {
    // All comparisons are strict and a pair of spans fits at most one pass. For a new span 10:00
    // to 12:00, another of 9:00 to 11:00 matches pass 0, 11:00 to 13:00 pass 1, 9:00 to 13:00 pass
    // 2 and 10:30 to 11:30 pass 3. One of 10:00 to 13:00 shares the start and matches none.
    switch (pass) {
        case 0:
            return Before(o.start, s.start) && Before(s.start, o.end) && Before(o.end, s.end);
        case 1:
            return Before(s.start, o.start) && Before(o.start, s.end) && Before(s.end, o.end);
        case 2:
            return Before(o.start, s.start) && Before(s.end, o.end);
        default:
            return Before(s.start, o.start) && Before(o.end, s.end);
    }
}

// Must equal the number of cases in OverlapOfPass; its default branch serves pass 3 and would
// answer for a higher pass too.
constexpr int kOverlapPasses = 4;

// FindOverlappingEntry over the entries whose number is not excluded.
Result<std::optional<RecordNumber>> FindOverlap(const DatabaseText& text,
                                                const CalendarEntry& entry,
                                                std::optional<RecordNumber> excluded) {
    if (!AllTimesGiven(entry)) {
        return std::optional<RecordNumber>();
    }
    // The entry's own date is what the others' next-signal dates are compared with, so a repeating
    // entry is met on the day it is next due, not on the day it was first entered.
    const Result<CalendarDay> date = EntryDate(entry);
    if (!date) {
        return date.Error();
    }
    const Result<Span> span = SpanOf(entry);
    if (!span) {
        return span.Error();
    }
    // The candidates in database order: the others on the same next-signal date with all four
    // times given.
    struct Candidate {
        std::string number;
        Span span;
    };
    std::vector<Candidate> candidates;
    // The callback has no way to end the walk, so the first error is stored here and the remaining
    // calls return at once. That keeps the error nearest the top of the database.
    std::optional<Error> failure;
    ForEachCalendarEntry(text, [&](std::size_t tagLine, const CalendarEntry& other) {
        if (failure) {
            return;
        }
        // Only an edit has a number to leave out. The excluded entry is skipped before its date
        // and times are read, so unreadable lines in it cannot stop its own replacement from being
        // saved.
        if (excluded) {
            const Result<RecordNumber> number = RecordNumberAt(text, tagLine);
            if (!number) {
                failure = number.Error();
                return;
            }
            if (*number == *excluded) {
                return;
            }
        }
        // The date is read before the times are looked at, so an unreadable next-signal date fails
        // the search even in an entry without times. Time lines are converted only for entries
        // that pass the test below.
        const Result<CalendarDay> next = NextSignalDate(other);
        if (!next) {
            failure = next.Error();
            return;
        }
        if (!SameDay(*next, *date) || !AllTimesGiven(other)) {
            return;
        }
        const Result<Span> otherSpan = SpanOf(other);
        if (!otherSpan) {
            failure = otherSpan.Error();
            return;
        }
        // The number is kept as text and converted only for the entry finally reported.
        candidates.push_back({other.number, *otherSpan});
    });
    if (failure) {
        return *failure;
    }
    // Points into candidates, which must not grow from here on.
    const Candidate* found = nullptr;
    for (int pass = 0; pass < kOverlapPasses; ++pass) {
        const auto match =
            std::find_if(candidates.begin(), candidates.end(),
                         [&](const Candidate& c) { return OverlapOfPass(pass, *span, c.span); });
        // A later pass replaces an earlier find. With a new span 10:00 to 12:00, an entry 11:00 to
        // 13:00 is found in pass 1, but one of 10:30 to 11:30 found in pass 3 is the one reported.
        if (match != candidates.end()) {
            found = &*match;
        }
    }
    if (found == nullptr) {
        return std::optional<RecordNumber>();
    }
    const Result<long long> number = Number(found->number);
    if (!number) {
        return number.Error();
    }
    return std::optional<RecordNumber>(RecordNumber(*number));
}

std::string Limited(const std::string& digits, long long limit) {
    if (digits.empty()) {
        return digits;
    }
    const std::optional<long long> value = TryParseInteger(digits);
    // Only a value above the limit is rewritten: with limit 23, "24" becomes "23" while "07" keeps
    // its leading zero. Text that yields no integer is returned as typed.
    return value && *value > limit ? std::to_string(limit) : digits;
}

// A place or category the entry's save would add to its list must not be the list's closing
// line: the list would end there, and the line would stay behind it as a stray line.
Result<void> RefuseListClosingLine(const DatabaseText& text, const std::string& value,
                                   ListKind list) {
    const std::string_view close = TagsOf(list).close;
    // Without such a list in the text nothing would be added to it, so the value is then allowed.
    if (value == close && ReadListBlock(text, list)) {
        return Refusal("Строка списка не может совпадать со служебной строкой " +
                       std::string(close) + ".");
    }
    return {};
}

// The next-signal date of an entry the editor saves: its entry date, and for a repeating entry
// whose date has passed the first of its occurrences from today on, moved as the login's
// advance moves it (decimal text without leading zeros).
Result<void> SetNextSignalDate(CalendarEntry& entry, CalendarDay today) {
    // The lines are copied as text, so a date that needs no advance keeps its typed form, leading
    // zeros included.
    entry.nextDay = entry.day;
    entry.nextMonth = entry.month;
    entry.nextYear = entry.year;
    const std::optional<Repeat> repeat = RepeatOfCode(entry.repeat);
    // An unknown repeat code is treated like no repetition: the entry date stays, and it is not
    // converted here.
    if (!repeat || *repeat == Repeat::None) {
        return {};
    }
    const Result<CalendarDay> date = EntryDate(entry);
    if (!date) {
        return date.Error();
    }
    if (!IsPastDay(*date, today)) {
        return {};
    }
    // When no later occurrence comes back, the entry date copied above remains.
    if (const std::optional<CalendarDay> next = AdvancedSignalDate(*date, *repeat, today)) {
        entry.nextDay = std::to_string(next->day);
        entry.nextMonth = std::to_string(next->month);
        entry.nextYear = std::to_string(next->year);
    }
    return {};
}

}  // namespace

Result<void> ValidateCalendarFields(const CalendarEntry& entry) {
    if (entry.day.empty() || entry.month.empty() || entry.year.empty()) {
        return Refusal("Дата введена не полностью.");
    }
    if (entry.text.empty()) {
        return Refusal("Отсутствует текст записи.");
    }
    if (AllTimesGiven(entry)) {
        const Result<Span> span = SpanOf(entry);
        if (!span) {
            return span.Error();
        }
        // Equal start and end are accepted, since only an end strictly before the start
        // contradicts.
        if (Before(span->end, span->start)) {
            return Refusal("Времена начала и окончания противоречивы.");
        }
    }
    return {};
}

Result<void> ValidateCalendarEntry(const CalendarEntry& entry, CalendarDay today, HourMinute now) {
    if (const Result<void> fields = ValidateCalendarFields(entry); !fields) {
        return fields;
    }
    // Start and end given (and in order): accepted without the checks against today and now.
    if (AllTimesGiven(entry)) {
        return {};
    }
    const Result<CalendarDay> date = EntryDate(entry);
    if (!date) {
        return date.Error();
    }
    if (IsPastDay(*date, today)) {
        return Refusal("Дата записи уже прошла.");
    }
    // The signal is compared with the clock only for an entry dated today and with both signal
    // lines given; a half-filled signal time is passed over.
    if (!entry.signalHour.empty() && !entry.signalMinute.empty() && SameDay(*date, today)) {
        const Result<HourMinute> signal = TimeFromLines(entry.signalHour, entry.signalMinute);
        if (!signal) {
            return signal.Error();
        }
        // At 14:30 a signal for 14:30 is refused and one for 14:31 is accepted.
        if (!Before(now, *signal)) {
            return Refusal("Время сигнала уже прошло.");
        }
    }
    return {};
}

CalendarEntry CorrectCalendarInput(const CalendarEntry& typed, CalendarInput changed) {
    CalendarEntry entry = typed;
    switch (changed) {
        case CalendarInput::StartHour:
            entry.startHour = Limited(entry.startHour, 23);
            break;
        case CalendarInput::EndHour:
            entry.endHour = Limited(entry.endHour, 23);
            break;
        case CalendarInput::SignalHour:
            entry.signalHour = Limited(entry.signalHour, 23);
            break;
        case CalendarInput::StartMinute:
            entry.startMinute = Limited(entry.startMinute, 59);
            break;
        case CalendarInput::EndMinute:
            entry.endMinute = Limited(entry.endMinute, 59);
            break;
        case CalendarInput::SignalMinute:
            entry.signalMinute = Limited(entry.signalMinute, 59);
            break;
        case CalendarInput::Day:
        case CalendarInput::Month:
        case CalendarInput::Year: {
            // The same corrections as the task editor's due date.
            const DateField field = changed == CalendarInput::Day     ? DateField::Day
                                    : changed == CalendarInput::Month ? DateField::Month
                                                                      : DateField::Year;
            // Only day and month are taken back from the correction; the year stays as typed.
            const TypedDate corrected =
                CorrectDayAndMonth({entry.day, entry.month, entry.year}, field);
            entry.day = corrected.day;
            entry.month = corrected.month;
            break;
        }
    }
    return entry;
}

std::optional<Lines> PlacesWithTyped(const Lines& items, const std::string& place) {
    if (std::find(items.begin(), items.end(), place) != items.end()) {
        return std::nullopt;
    }
    Lines places = items;
    places.push_back(place);
    return places;
}

Result<std::optional<RecordNumber>> FindOverlappingEntry(const DatabaseText& text,
                                                         const CalendarEntry& entry) {
    return FindOverlap(text, entry, std::nullopt);
}

Result<SavedCalendarEntry> SaveCalendarEntry(DatabaseText& text, std::optional<RecordNumber> edited,
                                             const CalendarEntry& entry, const Lines& placeItems,
                                             CalendarDay today,
                                             const std::filesystem::path& counterBase) {
    if (const Result<void> place = RefuseListClosingLine(text, entry.place, ListKind::Places);
        !place) {
        return place.Error();
    }
    // The edited entry is gone before the overlap is looked for, so it never meets itself.
    const Result<std::optional<RecordNumber>> overlapping = FindOverlap(text, entry, edited);
    // A found overlap does not prevent the save and is only reported in the result; a failed
    // search does, while the text is still unchanged.
    if (!overlapping) {
        return overlapping.Error();
    }
    // Works on a copy, because the next-signal lines are replaced.
    CalendarEntry written = entry;
    if (const Result<void> next = SetNextSignalDate(written, today); !next) {
        return next.Error();
    }
    // Drawn before the first edit of the text, so a counter error leaves the old entry in place.
    // Once the removal below has succeeded, no later step returns an error.
    const Result<RecordNumber> number = NextRecordNumber(counterBase);
    if (!number) {
        return number.Error();
    }
    if (edited) {
        if (const Result<int> removed = DeleteRecord(text, RecordKind::Calendar, *edited);
            !removed) {
            return removed.Error();
        }
    }
    // The new list is built from placeItems, not from the block in the text, so the caller must
    // pass the items as they currently stand.
    SavedCalendarEntry saved{*number, *overlapping, PlacesWithTyped(placeItems, entry.place)};
    // A database without a places list keeps none; the entry is written all the same.
    if (saved.places && ReadListBlock(text, ListKind::Places)) {
        (void)RewriteListBlock(text, ListKind::Places, *saved.places);
    }
    AppendRecord(text, RecordKind::Calendar, *number, CalendarEntryFields(written));
    // An edit is a removal plus an append under a new number, so the text is told which number
    // replaced the old one.
    if (edited) {
        text.NoteRenumbered(*edited, *number);
    }
    return saved;
}

CalendarEntryAppender::CalendarEntryAppender(const DatabaseText& text)
    : places_{ListKind::Places, {}, {}, 0}, categories_{ListKind::Categories, {}, {}, 0} {
    // A list that cannot be read keeps its entries without a value, which makes Append and
    // WriteLists pass it over. The set and the count are taken before the items are moved away.
    for (ListAdditions* list : {&places_, &categories_}) {
        if (Result<Lines> items = ReadListBlock(text, list->kind)) {
            list->listed.insert(items->begin(), items->end());
            list->read = items->size();
            list->entries = std::move(*items);
        }
    }
}

Result<RecordNumber> CalendarEntryAppender::Append(DatabaseText& text, const Lines& fields,
                                                   const std::filesystem::path& counterBase) {
    // The fields start at the entry's date, after its tag line and number.
    const std::string& place = fields.at(calendar_line::kPlace - calendar_line::kDay);
    // Indexes are block line positions less that of the day line; at() throws std::out_of_range
    // when fields is too short.
    const std::string& category = fields.at(calendar_line::kCategory - calendar_line::kDay);
    // Both values are checked before a number is drawn or a list touched, so a refusal costs no
    // number and leaves no half-made addition.
    for (const auto& [value, list] :
         {std::pair(&place, &places_), std::pair(&category, &categories_)}) {
        if (list->entries && *value == TagsOf(list->kind).close) {
            return Refusal("Строка списка не может совпадать со служебной строкой " +
                           std::string(TagsOf(list->kind).close) + ".");
        }
    }
    const Result<RecordNumber> number = NextRecordNumber(counterBase);
    if (!number) {
        return number.Error();
    }
    // An empty place joins the places list as the editor's save adds it; a category only when
    // one is given.
    if (places_.entries && places_.listed.insert(place).second) {
        // The set accepts a value only once, so a place shared by many appended entries is added a
        // single time, in order of first appearance.
        places_.entries->push_back(place);
    }
    if (categories_.entries && !category.empty() && categories_.listed.insert(category).second) {
        categories_.entries->push_back(category);
    }
    AppendRecord(text, RecordKind::Calendar, *number, fields);
    return *number;
}

void CalendarEntryAppender::WriteLists(DatabaseText& text) const {
    for (const ListAdditions* list : {&places_, &categories_}) {
        // Entries only grow, so a larger size means something was added: 5 read and 7 now is
        // written, 5 and 5 is not. The whole list is written from memory, so changes made to that
        // list in the text since construction would not be in it.
        if (list->entries && list->entries->size() > list->read) {
            (void)RewriteListBlock(text, list->kind, *list->entries);
        }
    }
}

}  // namespace plendra
