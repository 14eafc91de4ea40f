/*
 * Finds the calendar entries whose signal rings in a given minute, words a notification for each,
 * and postpones a signal by rewriting its time in the database text. A check takes candidate
 * entries from the digest, tests each against its own lines, and builds notifications just for
 * those that pass. Snoozing changes the same hour and minute lines that the test reads, so the
 * next check goes by the new time.
 */
#include "alarms/calendar_signals.h"

#include "calendar/calendar_digest.h"
#include "calendar/calendar_entry.h"
#include "storage/cp1251_text.h"
#include "storage/integer_text.h"

#include <algorithm>
#include <optional>
#include <span>
#include <utility>

namespace plendra {
namespace {

constexpr long long kLastHour = 23;
constexpr long long kLastMinute = 59;

// The signal time of the whole entry block at tagLine when its signal is switched on.
std::optional<std::pair<long long, long long>> SignalTimeOn(const DatabaseText& text,
                                                            std::size_t tagLine) {
    using namespace calendar_line;
    if (EntryLine(text, tagLine, kSignalStatus) != kSignalOn) {
        return std::nullopt;
    }
    const std::optional<long long> hour = TryParseInteger(EntryLine(text, tagLine, kSignalHour));
    const std::optional<long long> minute =
        TryParseInteger(EntryLine(text, tagLine, kSignalMinute));
    if (!hour || !minute) {
        return std::nullopt;
    }
    return std::pair(*hour, *minute);
}

// The time is compared first, so the next-signal date is worked out only for entries of this very
// minute. A date that gives an error counts as not due and is not reported.
bool SignalDue(const DatabaseText& text, std::size_t tagLine, CalendarDay today, TimeOfDay now) {
    const std::optional<std::pair<long long, long long>> time = SignalTimeOn(text, tagLine);
    if (!time || time->first != now.hour || time->second != now.minute) {
        return false;
    }
    const Result<CalendarDay> next = NextSignalDateAt(text, tagLine);
    return next && next->day == today.day && next->month == today.month && next->year == today.year;
}

constexpr std::size_t kCalendar = std::size_t(RecordKind::Calendar);

// The captions are converted once and kept, because the notification lines are Windows-1251 and
// cannot be joined with UTF-8 literals.
Notification SignalNotification(const CalendarEntry& entry) {
    static const std::string signal = Cp1251FromUtf8("Сигнал:");
    static const std::string category = Cp1251FromUtf8("Категория: ");
    static const std::string place = Cp1251FromUtf8("Место: ");
    static const std::string start = Cp1251FromUtf8("Начало в ");
    static const std::string end = Cp1251FromUtf8(", конец в ");
    static const std::string signalTime = Cp1251FromUtf8("Время сигнала: ");
    return Notification{NotificationKind::CalendarSignal,
                        entry.number,
                        {signal, entry.nextDay + "." + entry.nextMonth + "." + entry.nextYear,
                         category + entry.category, place + entry.place,
                         start + entry.startHour + ":" + entry.startMinute + end + entry.endHour +
                             ":" + entry.endMinute,
                         entry.text, signalTime + entry.signalHour + ":" + entry.signalMinute}};
}

}  // namespace

std::vector<Notification> CheckCalendarSignals(const DatabaseText& text, CalendarDay today,
                                               TimeOfDay now) {
    // Held until the function returns: ofMinute below is only a view and owns none of its
    // elements.
    const std::shared_ptr<const CalendarDigest> digest = CalendarDigestOf(text);
    const std::shared_ptr<const TagIndex::TagLines> tags = text.TagLines(kCalendar);
    // The entries of this minute and the others that may ring, merged in database order; each
    // is read from its lines.
    std::vector<std::uint32_t> candidates(digest->OtherSignals());
    // Guards the index: a valid time maps to hour * 60 + minute, so 0:00 is slot 0 and 23:59 is
    // slot 1439. With a time outside the day only the other signals are tested.
    if (now.hour >= 0 && now.hour < 24 && now.minute >= 0 && now.minute < 60) {
        const std::span<const std::uint32_t> ofMinute =
            digest->SignalsAt(std::size_t(now.hour * 60 + now.minute));
        candidates.insert(candidates.end(), ofMinute.begin(), ofMinute.end());
        // Both runs must already be in ascending order, and the boundary is the number of other
        // signals. Others 2 and 9 with 4 from this minute become 2, 4, 9.
        std::inplace_merge(candidates.begin(),
                           candidates.begin() + std::ptrdiff_t(digest->OtherSignals().size()),
                           candidates.end());
    }
    std::vector<Notification> due;
    for (const std::uint32_t place : candidates) {
        // A candidate is a position in the list of calendar tag lines, not a line number, so the
        // digest and the tag list must belong to the same state of the text.
        const std::size_t tagLine = (*tags)[place];
        if (SignalDue(text, tagLine, today, now)) {
            due.push_back(SignalNotification(CalendarEntryAt(text.Lines(), tagLine)));
        }
    }
    return due;
}

// Nothing is remembered between calls: an entry is reported again on each check within its minute
// until its lines change.
std::vector<Notification> CalendarSignalWatch::Check(const DatabaseText& text, CalendarDay today,
                                                     TimeOfDay now) {
    return CheckCalendarSignals(text, today, now);
}

Result<void> SnoozeCalendarSignal(DatabaseText& text, RecordNumber number) {
    const Result<std::optional<std::size_t>> found = FindRecord(text, RecordKind::Calendar, number);
    if (!found) {
        return found.Error();
    }
    // An entry cut off by the end of the text is treated like a missing one, which keeps the line
    // accesses below inside the text.
    if (!*found || **found + calendar_line::kLength > text.Size()) {
        return {};
    }
    const std::size_t tagLine = **found;
    // Hour and minute are both parsed before either line is written, so an error leaves the entry
    // as it was.
    const Result<long long> storedHour =
        ParseInteger(text.Line(tagLine + calendar_line::kSignalHour));
    if (!storedHour) {
        return storedHour.Error();
    }
    const Result<long long> storedMinute =
        ParseInteger(text.Line(tagLine + calendar_line::kSignalMinute));
    if (!storedMinute) {
        return storedMinute.Error();
    }
    long long hour = *storedHour;
    long long minute = *storedMinute;
    // Compared before adding, so that a hand-edited time near the integer limits cannot
    // overflow.
    if (minute <= kLastMinute - 5) {
        // Up to minute 54 the hour stays: 10:54 becomes 10:59.
        minute += 5;
    } else if (hour >= kLastHour) {
        // The signal stays on its day: at 23:55 or later it rings at 23:59. A hand-edited
        // hour past the last one does not move into a later hour either.
        minute = kLastMinute;
    } else {
        // Adding five and taking off the full hour is the same as subtracting 55: 10:57 becomes
        // 11:02.
        minute -= 60 - 5;
        hour += 1;
    }
    text.SetLine(tagLine + calendar_line::kSignalHour, std::to_string(hour));
    text.SetLine(tagLine + calendar_line::kSignalMinute, std::to_string(minute));
    return {};
}

}  // namespace plendra
