// Calendar entries over arbitrary text and dates:
// - the day-step rule and the moving of a past next-signal date agree, on real dates, with
//   stepping one day, week, month or year at a time by hand;
// - reading, checking, correcting, overlap search, signals, snoozing and the moving of dates
//   over any text never read past a block, and a failed change leaves the text as it was.
//
// Input: 8 bytes for a date and 8 for today (both real dates), one for the record number, two
// for the time of day, then the text; its first 18 lines are also the entry being checked
// (number, then the 17 fields in block order).

#include "alarms/calendar_signals.h"
#include "calendar/calendar_digest.h"
#include "calendar/calendar_editing.h"
#include "calendar/calendar_entry.h"
#include "calendar/calendar_records.h"
#include "calendar/next_signal_date.h"
#include "fuzz_check.h"
#include "records/calendar_day.h"
#include "storage/integer_text.h"
#include "storage/line_file.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

namespace {

using plendra::CalendarDay;
using plendra::Repeat;

unsigned long long Take(const std::uint8_t*& data, std::size_t& size, std::size_t bytes) {
    unsigned long long value = 0;
    const std::size_t count = size < bytes ? size : bytes;
    std::memcpy(&value, data, count);
    data += count;
    size -= count;
    return value;
}

// Month lengths of the program's calendar, where every year divisible by 4 is a leap year.
long long DaysIn(long long month, long long year) {
    static constexpr long long kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month == 2 && year % 4 == 0) {
        return 29;
    }
    return kDays[month - 1];
}

// A real date from code: any day of any month of the years -3000 to 6999.
CalendarDay DateOfCode(unsigned long long code) {
    const long long month = (long long)(code % 12) + 1;
    const long long year = (long long)(code / 12 % 10000) - 3000;
    const long long day = (long long)(code / 12 / 10000 % 31) % DaysIn(month, year) + 1;
    return {day, month, year};
}

bool Same(CalendarDay a, CalendarDay b) {
    return a.day == b.day && a.month == b.month && a.year == b.year;
}

CalendarDay NextDay(CalendarDay date) {
    if (date.day < DaysIn(date.month, date.year)) {
        return {date.day + 1, date.month, date.year};
    }
    if (date.month < 12) {
        return {1, date.month + 1, date.year};
    }
    return {1, 1, date.year + 1};
}

CalendarDay ByHand(CalendarDay date, Repeat repeat) {
    switch (repeat) {
        case Repeat::Daily:
            return NextDay(date);
        case Repeat::Weekly:
            for (int i = 0; i < 7; ++i) {
                date = NextDay(date);
            }
            return date;
        case Repeat::Monthly:
            return date.month < 12 ? CalendarDay{date.day, date.month + 1, date.year}
                                   : CalendarDay{date.day, 1, date.year + 1};
        case Repeat::Yearly:
            return {date.day, date.month, date.year + 1};
        case Repeat::None:
            break;
    }
    return date;
}

void CheckDates(CalendarDay date, CalendarDay today) {
    const CalendarDay next = plendra::StepDays(date, 1);
    FUZZ_CHECK(Same(next, NextDay(date)));
    FUZZ_CHECK(Same(plendra::StepDays(date, 7), ByHand(date, Repeat::Weekly)));
    for (const Repeat repeat : {Repeat::Daily, Repeat::Weekly, Repeat::Monthly, Repeat::Yearly}) {
        FUZZ_CHECK(Same(plendra::OneRepetition(date, repeat), ByHand(date, repeat)));
    }
    // Close to today (a few years), the moved date is the one stepping by hand reaches.
    if (date.year < today.year - 3 || date.year > today.year + 3) {
        return;
    }
    for (const Repeat repeat : {Repeat::Daily, Repeat::Weekly, Repeat::Monthly, Repeat::Yearly}) {
        CalendarDay expected = date;
        while (plendra::IsPastDay(expected, today)) {
            expected = ByHand(expected, repeat);
        }
        const std::optional<CalendarDay> moved = plendra::AdvancedSignalDate(date, repeat, today);
        FUZZ_CHECK(moved && Same(*moved, expected));
    }
}

std::optional<long long> Number(const std::string& text) {
    return plendra::TryParseInteger(text);
}

bool InRange(const std::string& text, long long last) {
    const std::optional<long long> value = Number(text);
    return !value || *value <= last;
}

plendra::CalendarEntry EntryOfLines(const plendra::Lines& lines) {
    // The entry from a made-up block: a tag line, then the first 18 lines of the text.
    plendra::Lines block(plendra::calendar_line::kLength);
    for (std::size_t i = 0; i + 1 < block.size() && i < lines.size(); ++i) {
        block[i + 1] = lines[i];
    }
    return plendra::CalendarEntryAt(plendra::DatabaseText(block).Lines(), 0);
}

bool AllTimes(const plendra::CalendarEntry& entry) {
    return !entry.startHour.empty() && !entry.startMinute.empty() && !entry.endHour.empty() &&
           !entry.endMinute.empty();
}

// All four times given as times of day (hours 0 to 23, minutes 0 to 59).
bool PlainTimes(const plendra::CalendarEntry& entry) {
    const std::string* const times[] = {&entry.startHour, &entry.startMinute, &entry.endHour,
                                        &entry.endMinute};
    for (int i = 0; i < 4; ++i) {
        const std::optional<long long> value = Number(*times[i]);
        if (!value || *value < 0 || *value > (i % 2 == 0 ? 23 : 59)) {
            return false;
        }
    }
    return true;
}

long long Minutes(const std::string& hour, const std::string& minute) {
    return *Number(hour) * 60 + *Number(minute);
}

// The calendar's digest kept with the text is what its lines give now, and the signals due by it
// are those its lines make due.
void CheckDigest(const plendra::DatabaseText& text, plendra::CalendarDay today,
                 plendra::TimeOfDay now) {
    using namespace plendra;
    const auto digest = CalendarDigestOf(text);
    const auto tags = text.TagLines(std::size_t(RecordKind::Calendar));
    FUZZ_CHECK(digest->Entries().size() == tags->size());
    std::vector<std::string> due;
    for (std::size_t place = 0; place < tags->size(); ++place) {
        const std::size_t tag = (*tags)[place];
        const CalendarDigestEntry& kept = digest->Entries()[place];
        const CalendarDigestEntry read = ReadCalendarDigestEntry(text, tag);
        FUZZ_CHECK(kept == read);
        if (tag + calendar_line::kLength > text.Size() ||
            text.Line(tag + calendar_line::kSignalStatus) != kSignalOn) {
            continue;
        }
        const auto hour = TryParseInteger(text.Line(tag + calendar_line::kSignalHour));
        const auto minute = TryParseInteger(text.Line(tag + calendar_line::kSignalMinute));
        const auto next = NextSignalDateAt(text, tag);
        if (hour && minute && *hour == now.hour && *minute == now.minute && next &&
            next->day == today.day && next->month == today.month && next->year == today.year) {
            due.emplace_back(text.Line(tag + calendar_line::kNumber));
        }
    }
    const auto signals = CheckCalendarSignals(text, today, now);
    FUZZ_CHECK(signals.size() == due.size());
    for (std::size_t k = 0; k < due.size(); ++k) {
        FUZZ_CHECK(signals[k].number == due[k]);
    }
}

void CheckOverlap(const plendra::DatabaseText& text, const plendra::CalendarEntry& entry) {
    const auto found = plendra::FindOverlappingEntry(text, entry);
    if (!found || !*found) {
        return;
    }
    FUZZ_CHECK(AllTimes(entry));
    const bool plain = PlainTimes(entry);
    bool witness = false;
    plendra::ForEachCalendarEntry(text, [&](std::size_t, const plendra::CalendarEntry& other) {
        const std::optional<long long> number = Number(other.number);
        if (!number || *number != static_cast<long long>(**found) || !AllTimes(other)) {
            return;
        }
        const auto date = plendra::EntryDate(entry);
        const auto next = plendra::NextSignalDate(other);
        if (!date || !next || !Same(*date, *next)) {
            return;
        }
        if (!plain || !PlainTimes(other)) {
            witness = true;
            return;
        }
        const long long s0 = Minutes(entry.startHour, entry.startMinute);
        const long long s1 = Minutes(entry.endHour, entry.endMinute);
        const long long o0 = Minutes(other.startHour, other.startMinute);
        const long long o1 = Minutes(other.endHour, other.endMinute);
        // Spans that meet, are not the same span and do not only touch end to start; a span
        // whose end lies before its start is never saved, so any match is taken for it.
        if (s0 > s1 || o0 > o1 ||
            (std::max(s0, o0) <= std::min(s1, o1) && !(s0 == o0 && s1 == o1) && s1 != o0 &&
             o1 != s0)) {
            witness = true;
        }
    });
    FUZZ_CHECK(witness);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace plendra;
    const CalendarDay date = DateOfCode(Take(data, size, 8));
    const CalendarDay today = DateOfCode(Take(data, size, 8));
    CheckDates(date, today);

    const RecordNumber number = RecordNumber(Take(data, size, 1) % 16);
    const int hour = int(Take(data, size, 1) % 24);
    const int minute = int(Take(data, size, 1) % 60);
    DatabaseText text(SplitLines(std::string_view(reinterpret_cast<const char*>(data), size)));
    const Lines original = text.Lines().Copy();

    std::size_t visited = 0;
    ForEachCalendarEntry(text, [&](std::size_t tagLine, const CalendarEntry& entry) {
        FUZZ_CHECK(text.Line(tagLine) == TagsOf(RecordKind::Calendar).open);
        FUZZ_CHECK(tagLine + calendar_line::kLength <= text.Size());
        FUZZ_CHECK(entry.number == text.Line(tagLine + calendar_line::kNumber));
        ++visited;
    });
    const auto found = FindCalendarEntry(text, number);
    if (found && *found) {
        FUZZ_CHECK(Number((*found)->number) == (long long)number);
    }
    FUZZ_CHECK(CheckCalendarSignals(text, today, TimeOfDay{hour, minute}).size() <= visited);
    const TimeOfDay now{hour, minute};
    CheckDigest(text, today, now);

    const CalendarEntry entry = EntryOfLines(text.Lines().Copy());
    const auto checked = ValidateCalendarEntry(entry, today, HourMinute{hour, minute});
    if (checked) {
        FUZZ_CHECK(!entry.day.empty() && !entry.month.empty() && !entry.year.empty());
        FUZZ_CHECK(!entry.text.empty());
    }
    for (int input = 0; input <= int(CalendarInput::SignalMinute); ++input) {
        const CalendarEntry corrected = CorrectCalendarInput(entry, CalendarInput(input));
        // The changed field is brought down to its limit.
        const struct {
            CalendarInput input;
            const std::string& field;
            long long last;
        } limits[] = {
            {CalendarInput::Day, corrected.day, 31},
            {CalendarInput::Month, corrected.month, 12},
            {CalendarInput::StartHour, corrected.startHour, 23},
            {CalendarInput::StartMinute, corrected.startMinute, 59},
            {CalendarInput::EndHour, corrected.endHour, 23},
            {CalendarInput::EndMinute, corrected.endMinute, 59},
            {CalendarInput::SignalHour, corrected.signalHour, 23},
            {CalendarInput::SignalMinute, corrected.signalMinute, 59},
        };
        for (const auto& limit : limits) {
            FUZZ_CHECK(limit.input != CalendarInput(input) || InRange(limit.field, limit.last));
        }
        FUZZ_CHECK(corrected.text == entry.text && corrected.year == entry.year);
    }
    CheckOverlap(text, entry);
    FUZZ_CHECK(text.Lines() == original);

    // Snoozing a signal: a failure changes nothing; a real time stays a real time that day.
    text.BeginChange();
    const auto tagLine = FindRecord(text, RecordKind::Calendar, number);
    const auto snoozed = SnoozeCalendarSignal(text, number);
    if (!snoozed) {
        FUZZ_CHECK(text.Lines() == original);
    } else if (tagLine && *tagLine && **tagLine + calendar_line::kLength <= text.Size()) {
        const std::size_t at = **tagLine;
        const auto before = Number(original[at + calendar_line::kSignalHour]);
        const auto beforeMinute = Number(original[at + calendar_line::kSignalMinute]);
        const auto after = Number(text.Line(at + calendar_line::kSignalHour));
        const auto afterMinute = Number(text.Line(at + calendar_line::kSignalMinute));
        FUZZ_CHECK(after && afterMinute);
        if (*before >= 0 && *before <= 23 && *beforeMinute >= 0 && *beforeMinute <= 59) {
            FUZZ_CHECK(*after >= *before && *after <= 23 && *afterMinute >= 0 &&
                       *afterMinute <= 59);
        }
    }
    CheckDigest(text, today, now);
    text.UndoChange();
    FUZZ_CHECK(text.Lines() == original);
    CheckDigest(text, today, now);

    // Moving past next-signal dates: what is planned is then no longer past.
    const auto moves = PlanNextSignalDates(text, today);
    if (moves) {
        for (const SignalDateMove& move : *moves) {
            FUZZ_CHECK(move.tagLine + calendar_line::kLength <= text.Size());
            FUZZ_CHECK(!IsPastDay(move.to, today));
        }
        text.BeginChange();
        ApplyNextSignalDates(text, *moves);
        const auto again = PlanNextSignalDates(text, today);
        FUZZ_CHECK(again && again->empty());
        CheckDigest(text, today, now);
        text.UndoChange();
        CheckDigest(text, today, now);
    }
    text.BeginChange();
    if (!DeletePastCalendarEntries(text, today)) {
        FUZZ_CHECK(text.Lines() == original);
    }
    CheckDigest(text, today, now);
    text.UndoChange();
    FUZZ_CHECK(text.Lines() == original);
    CheckDigest(text, today, now);
    return 0;
}
