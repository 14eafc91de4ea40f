/*
 * Makes the rows of the calendar list and carries out the changes to stored entries: deleting,
 * switching the signal, removing past one-off entries and moving next-signal dates forward. The
 * bulk changes first collect line positions from the unchanged text and then write in one edit, so
 * those positions must be used before anything else shifts the lines. Their planning walks the
 * CalendarDigest beside the tag index, where the same place means the same entry, and goes back to
 * the stored lines when the digest has no usable date.
 */
#include "calendar/calendar_records.h"

#include "calendar/calendar_digest.h"
#include "calendar/next_signal_date.h"
#include "records/record_reading.h"
#include "storage/integer_text.h"

#include <algorithm>
#include <compare>
#include <limits>
#include <new>
#include <numeric>
#include <optional>

namespace plendra {

namespace {

// "(нет)", "Ежедневный", "Еженедельный", "Ежемесячный", "Ежегодный" in Windows-1251, in the
// order of Repeat.
const std::string kRepeatTexts[] = {
    "(\xED\xE5\xF2)",
    "\xC5\xE6\xE5\xE4\xED\xE5\xE2\xED\xFB\xE9",
    "\xC5\xE6\xE5\xED\xE5\xE4\xE5\xEB\xFC\xED\xFB\xE9",
    "\xC5\xE6\xE5\xEC\xE5\xF1\xFF\xF7\xED\xFB\xE9",
    "\xC5\xE6\xE5\xE3\xEE\xE4\xED\xFB\xE9",
};

std::string_view SignalStatusText(std::string_view status) {
    if (status == kSignalOn) {
        return "on";
    }
    if (status == kSignalOff) {
        return "off";
    }
    // A status that is neither "1" nor "0" gives an empty cell.
    return {};
}

// The tag lines of the entries with number; the conversion error of a number line on the way.
Result<std::vector<std::size_t>> EntriesWithNumber(const DatabaseText& text, RecordNumber number) {
    std::vector<std::size_t> found;
    std::optional<Error> failure;
    ForEachCalendarBlock(text, [&](std::size_t tagLine) {
        // The visitor cannot stop the scan, so after a failure it passes over the remaining
        // blocks. This also keeps the first error from being replaced by a later one.
        if (failure) {
            return;
        }
        const Result<RecordNumber> blockNumber = RecordNumberAt(text, tagLine);
        if (!blockNumber) {
            failure = blockNumber.Error();
        } else if (*blockNumber == number) {
            // The scan goes on after a match, so entries sharing a number are all found.
            found.push_back(tagLine);
        }
    });
    if (failure) {
        return *failure;
    }
    return found;
}

// Where an entry stands in the list: entry date, then start time.
struct ListPlace {
    // The defaulted comparison goes through the fields in the order they are declared, so moving
    // one changes the sorting. With the year first, 31.12.2023 comes before 1.1.2024.
    long long year;
    long long month;
    long long day;
    long long hour;
    long long minute;

    friend auto operator<=>(const ListPlace&, const ListPlace&) = default;
};

// Lies below hour 0, so an entry without a start time stands ahead of the timed entries of its
// day.
constexpr long long kNoTime = -1;
// Puts entries without a readable date behind the dated ones.
constexpr long long kNoDate = std::numeric_limits<long long>::max();

ListPlace ListPlaceOf(std::string_view day, std::string_view month, std::string_view year,
                      std::string_view hour, std::string_view minute) {
    const std::optional<long long> y = TryParseInteger(year);
    const std::optional<long long> m = TryParseInteger(month);
    const std::optional<long long> d = TryParseInteger(day);
    if (!y || !m || !d) {
        // One unreadable part is enough to give up the whole date. All five fields are set alike,
        // so such entries compare equal and keep their order in the text.
        return {kNoDate, kNoDate, kNoDate, kNoDate, kNoDate};
    }
    const std::optional<long long> h = TryParseInteger(hour);
    // The minute counts only beside a readable hour. Hour "9" with an empty minute gives 9 and -1,
    // just ahead of 9:00; an empty hour with minute "30" gives -1 and -1.
    return {*y, *m, *d, h ? *h : kNoTime, h ? TryParseInteger(minute).value_or(kNoTime) : kNoTime};
}

// The rows of CalendarRows; with places, also where each row stands in the list.
RecordRows MakeCalendarRows(const DatabaseText& text, std::vector<ListPlace>* places) {
    using namespace calendar_line;
    RecordRows rows;
    // Ten is the number of cells each row gets below; the record number is not a cell but goes to
    // EndRow.
    ReserveRows(rows, text, RecordKind::Calendar, 10, 128);
    if (places != nullptr) {
        places->reserve(text.TagLines(std::size_t(RecordKind::Calendar))->size());
    }
    const TextLines lines = text.Lines();
    // Cells are written straight from the entry's lines: no entry, and no string per cell.
    ForEachWholeRecordFetchedAhead(
        text, RecordKind::Calendar, calendar_line::kLength, [&](std::size_t tagLine, std::size_t) {
            const auto at = [&](std::size_t offset) -> std::string_view {
                return lines[tagLine + offset];
            };
            // Writes count lines, starting at offset first, into one cell. The separator is
            // written even between empty lines: "5", "03" and "2024" become "5.03.2024", while an
            // entry without a start time shows ":".
            const auto joined = [&](std::size_t first, std::size_t count,
                                    std::string_view between) {
                for (std::size_t part = 0; part < count; ++part) {
                    if (part > 0) {
                        rows.AddToCell(between);
                    }
                    rows.AddToCell(at(first + part));
                }
                rows.EndCell();
            };
            const auto cell = [&](std::string_view text) {
                rows.AddToCell(text);
                rows.EndCell();
            };
            joined(kDay, 3, ".");
            cell(at(kCategory));
            cell(at(kPlace));
            cell(at(kText));
            joined(kStartHour, 2, ":");
            joined(kEndHour, 2, ":");
            // An unknown code still ends a cell, an empty one. Leaving the cell out would shift
            // the rest of the row one column to the left.
            const std::optional<Repeat> repeat = RepeatOfCode(at(kRepeat));
            cell(repeat ? std::string_view(kRepeatTexts[std::size_t(*repeat)])
                        : std::string_view());
            joined(kSignalHour, 2, ":");
            cell(SignalStatusText(at(kSignalStatus)));
            joined(kNextDay, 3, ".");
            rows.EndRow(at(kNumber));
            // Each row gets its place in the same visit, so index i means the same entry in places
            // and in rows. CalendarListRows depends on this.
            if (places != nullptr) {
                places->push_back(
                    ListPlaceOf(at(kDay), at(kMonth), at(kYear), at(kStartHour), at(kStartMinute)));
            }
        });
    return rows;
}

}  // namespace

std::string RepeatListText(std::string_view code) {
    const std::optional<Repeat> repeat = RepeatOfCode(code);
    return repeat ? kRepeatTexts[std::size_t(*repeat)] : std::string();
}

RecordRows CalendarRows(const DatabaseText& text) {
    return MakeCalendarRows(text, nullptr);
}

CalendarList CalendarListRows(const DatabaseText& text) {
    std::vector<ListPlace> places;
    CalendarList list{MakeCalendarRows(text, &places), {}};
    list.order.resize(places.size());
    // The order starts as 0, 1, 2 and so on, and only these indexes are sorted. Rows dated 3, 1
    // and 2 May of one year end up with the order 1, 2, 0.
    std::iota(list.order.begin(), list.order.end(), std::uint32_t(0));
    // The sort is stable, so entries with the same date and start time stay in the order of the
    // database text.
    std::stable_sort(list.order.begin(), list.order.end(),
                     [&places](std::uint32_t a, std::uint32_t b) { return places[a] < places[b]; });
    return list;
}

Result<int> DeleteCalendarEntry(DatabaseText& text, RecordNumber number) {
    return DeleteRecord(text, RecordKind::Calendar, number);
}

Result<bool> ToggleCalendarSignal(DatabaseText& text, RecordNumber number) {
    const Result<std::optional<std::size_t>> tagLine =
        FindRecord(text, RecordKind::Calendar, number);
    if (!tagLine) {
        return tagLine.Error();
    }
    // The outer result holds an error, the inner one is empty when no entry has the number. The
    // length must be checked before CalendarEntryAt, which requires a whole block. False means
    // that nothing was changed.
    if (!*tagLine || **tagLine + calendar_line::kLength > text.Size()) {
        return false;
    }
    const CalendarEntry entry = CalendarEntryAt(text.Lines(), **tagLine);
    // Hour and minute are both required; an hour alone is refused as well.
    if (entry.signalHour.empty() || entry.signalMinute.empty()) {
        return Refusal("Статус не может быть изменен из-за отсутствия времени сигнала");
    }
    // "0" becomes "1", and any other status, an empty one included, becomes "0".
    text.SetLine(**tagLine + calendar_line::kSignalStatus,
                 std::string(entry.signalStatus == kSignalOff ? kSignalOn : kSignalOff));
    return true;
}

Result<std::vector<LineRange>> PastCalendarEntries(const DatabaseText& text, CalendarDay today) {
    using namespace calendar_line;
    std::vector<LineRange> past;
    const std::shared_ptr<const CalendarDigest> digest = CalendarDigestOf(text);
    const std::shared_ptr<const TagIndex::KindTags> tags =
        text.Tags(std::size_t(RecordKind::Calendar));
    for (std::size_t place = 0; place < digest->Entries().size(); ++place) {
        const CalendarDigestEntry& entry = digest->Entries()[place];
        const std::size_t tagLine = tags->lines[place];
        // Only whole entries whose repeat is None can be removed; a repeating entry stays however
        // old its entry date is.
        if (!entry.Has(CalendarDigestEntry::kWhole) || entry.repeat != std::uint8_t(Repeat::None)) {
            continue;
        }
        // The digest's date spares reading three lines, but it counts only when it is present and
        // not marked unusual.
        if (entry.Has(CalendarDigestEntry::kEntryDate) &&
            !entry.Has(CalendarDigestEntry::kUnusual)) {
            if (IsPastDay(entry.EntryDay(), today)) {
                past.push_back({tagLine, kLength});
            }
            continue;
        }
        // From the lines: a date with a line that is no number stops with its error.
        const Result<CalendarDay> date =
            DayFromLines(EntryLine(text, tagLine, kDay), EntryLine(text, tagLine, kMonth),
                         EntryLine(text, tagLine, kYear));
        if (!date) {
            // One unreadable date ends the search without any ranges, so DeletePastCalendarEntries
            // then removes nothing at all.
            return date.Error();
        }
        if (IsPastDay(*date, today)) {
            past.push_back({tagLine, kLength});
        }
    }
    return past;
}

Result<int> DeletePastCalendarEntries(DatabaseText& text, CalendarDay today) {
    const Result<std::vector<LineRange>> found = PastCalendarEntries(text, today);
    if (!found) {
        return found.Error();
    }
    const std::vector<LineRange>& past = *found;
    // A hand-edited or cut block can run into the next one, so that two past entries share
    // lines; the lines of every past entry are removed once, as one range where they meet.
    std::vector<LineRange> ranges;
    for (const LineRange& entry : past) {
        const std::size_t end = entry.first + entry.count;
        // Needs the entries in ascending line order. Blocks of 20 lines at 100 and 110 overlap,
        // since 110 is below 120, and become one range of 30 lines from 100. A block starting
        // exactly at 120 gets its own range.
        if (!ranges.empty() && entry.first < ranges.back().first + ranges.back().count) {
            ranges.back().count =
                std::max(ranges.back().first + ranges.back().count, end) - ranges.back().first;
        } else {
            ranges.push_back(entry);
        }
    }
    // All in one edit: the text after the first removed block moves once.
    EraseRanges(text, ranges);
    // Counts entries, not ranges: the two overlapping blocks above count as 2.
    return int(past.size());
}

Result<int> AdvanceNextSignalDate(DatabaseText& text, RecordNumber number, CalendarDay today) {
    const Result<std::vector<std::size_t>> found = EntriesWithNumber(text, number);
    if (!found) {
        return found.Error();
    }
    std::vector<SignalDateMove> moves;
    for (const std::size_t tagLine : *found) {
        const CalendarEntry entry = CalendarEntryAt(text.Lines(), tagLine);
        const std::optional<Repeat> repeat = RepeatOfCode(entry.repeat);
        if (!repeat || *repeat == Repeat::None) {
            continue;
        }
        const Result<CalendarDay> next = NextSignalDate(entry);
        if (!next) {
            // Returning here leaves the text untouched, because the moves collected so far are
            // written only after the loop.
            return next.Error();
        }
        if (IsPastDay(*next, today)) {
            // OneRepetition is not given today, so the step does not depend on how long ago the
            // date was. PlanNextSignalDates differs in this: it hands today to AdvancedSignalDate.
            moves.push_back({tagLine, OneRepetition(*next, *repeat)});
        }
    }
    ApplyNextSignalDates(text, moves);
    return int(moves.size());
}

Result<std::vector<SignalDateMove>> PlanNextSignalDates(const DatabaseText& text,
                                                        CalendarDay today) {
    std::vector<SignalDateMove> moves;
    const std::shared_ptr<const CalendarDigest> digest = CalendarDigestOf(text);
    const std::shared_ptr<const TagIndex::KindTags> tags =
        text.Tags(std::size_t(RecordKind::Calendar));
    for (std::size_t place = 0; place < digest->Entries().size(); ++place) {
        const CalendarDigestEntry& entry = digest->Entries()[place];
        // Unknown codes have to be dropped here, because the stored value is cast to Repeat
        // further down and must then be one of its enumerators.
        if (!entry.Has(CalendarDigestEntry::kWhole) ||
            entry.repeat == CalendarDigestEntry::kUnknownRepeat ||
            entry.repeat == std::uint8_t(Repeat::None)) {
            continue;
        }
        const std::size_t tagLine = tags->lines[place];
        // Provisional: the next check replaces it with the stored lines when the digest's date
        // cannot be used.
        CalendarDay next = entry.NextDay();
        if (!entry.Has(CalendarDigestEntry::kNextDate) ||
            entry.Has(CalendarDigestEntry::kUnusual)) {
            // From the lines: a date with a line that is no number stops with its error.
            const Result<CalendarDay> read = NextSignalDateAt(text, tagLine);
            if (!read) {
                return read.Error();
            }
            next = *read;
        }
        if (!IsPastDay(next, today)) {
            continue;
        }
        // When no date comes back, the entry is left out of the plan and keeps its old one.
        if (const std::optional<CalendarDay> moved =
                AdvancedSignalDate(next, Repeat(entry.repeat), today)) {
            moves.push_back({tagLine, *moved});
        }
    }
    return moves;
}

void ApplyNextSignalDates(DatabaseText& text, const std::vector<SignalDateMove>& moves) {
    // One edit for all of them: an edit per line costs more than writing the line.
    std::vector<std::pair<std::size_t, std::string>> lines;
    // Each move writes three lines: day, month and year.
    lines.reserve(3 * moves.size());
    std::vector<std::pair<std::size_t, CalendarDay>> written;
    written.reserve(moves.size());
    for (const SignalDateMove& move : moves) {
        // Written without leading zeros, so the fifth day is stored as "5".
        lines.emplace_back(move.tagLine + calendar_line::kNextDay, std::to_string(move.to.day));
        lines.emplace_back(move.tagLine + calendar_line::kNextMonth, std::to_string(move.to.month));
        lines.emplace_back(move.tagLine + calendar_line::kNextYear, std::to_string(move.to.year));
        written.emplace_back(move.tagLine, move.to);
    }
    constexpr std::size_t kCalendar = std::size_t(RecordKind::Calendar);
    // Fetched before SetLines, because the question is whether the digest matches the text as it
    // was before this edit. The shared pointer keeps that digest alive across the edit.
    const auto kept = std::static_pointer_cast<const CalendarDigest>(text.KindDigest(kCalendar));
    // A digest of another revision may describe other entries, and adding the new dates to it
    // would carry the outdated ones along.
    const bool current = kept && kept->Revision() == text.TagRevision(kCalendar);
    text.SetLines(lines);
    // The digest learns the dates written, so that its next reader (the first tick after the
    // login's advance) need not read every moved entry again.
    if (current) {
        // The lines are already written at this point, so a lack of memory here must not make the
        // change look failed.
        try {
            KeepCalendarDigestWithNextDates(text, *kept, written);
        } catch (const std::bad_alloc&) {
            // The next reader reads the moved entries again.
        }
    }
}

Result<int> AdvanceAllNextSignalDates(DatabaseText& text, const DatabaseSaver& save,
                                      CalendarDay today) {
    const Result<std::vector<SignalDateMove>> moves = PlanNextSignalDates(text, today);
    if (!moves) {
        return moves.Error();
    }
    // Returning here avoids a save when no date has to move.
    if (moves->empty()) {
        return 0;
    }
    // The moves were planned on text just above and are applied within this call, so their line
    // positions still fit and capturing them by reference is enough.
    return ChangeAndSave(text, save, [&moves](DatabaseText& changed) -> Result<int> {
        ApplyNextSignalDates(changed, *moves);
        return int(moves->size());
    });
}

}  // namespace plendra
