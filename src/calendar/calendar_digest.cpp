#include "calendar/calendar_digest.h"

#include "storage/blocks.h"
#include "storage/integer_text.h"

#include <algorithm>
#include <limits>
#include <optional>

namespace plendra {
namespace {

constexpr std::size_t kCalendar = std::size_t(RecordKind::Calendar);

enum class Number { None, Fits, Beyond };

// TryParseInteger of line, kept when it fits 32 bits.
Number ReadNumber(std::string_view line, std::int32_t& value) {
    // What the program writes: one to four decimal digits.
    if (!line.empty() && line.size() <= 4) {
        std::int32_t digits = 0;
        bool decimal = true;
        for (const char c : line) {
            if (c < '0' || c > '9') {
                decimal = false;
                break;
            }
            digits = digits * 10 + (c - '0');
        }
        if (decimal) {
            value = digits;
            return Number::Fits;
        }
    }
    const std::optional<long long> parsed = TryParseInteger(line);
    if (!parsed) {
        return Number::None;
    }
    if (*parsed < std::numeric_limits<std::int32_t>::min() ||
        *parsed > std::numeric_limits<std::int32_t>::max()) {
        return Number::Beyond;
    }
    value = std::int32_t(*parsed);
    return Number::Fits;
}

// The blocks at places, read a few blocks behind the one whose lines are asked for from memory:
// first where its lines lie, then, once that has come, their bytes.
void ReadEntries(const DatabaseText& text, const TagIndex::TagLines& tagLines,
                 const std::vector<std::uint32_t>& places,
                 std::vector<CalendarDigestEntry>& entries) {
    using namespace calendar_line;
    constexpr std::size_t kPlacesAhead = 16;
    constexpr std::size_t kBytesAhead = 8;
    const std::size_t count = places.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (i + kPlacesAhead < count) {
            text.FetchPlaces(tagLines[places[i + kPlacesAhead]] + kDay, kNextYear - kDay + 1);
        }
        if (i + kBytesAhead < count) {
            const std::size_t tagLine = tagLines[places[i + kBytesAhead]];
            text.FetchLine(tagLine + kDay);
            text.FetchLine(tagLine + kRepeat);
            text.FetchLine(tagLine + kNextYear);
        }
        entries[places[i]] = ReadCalendarDigestEntry(text, tagLines[places[i]]);
    }
}

}  // namespace

CalendarDigestEntry ReadCalendarDigestEntry(const DatabaseText& text, std::size_t tagLine) {
    using namespace calendar_line;
    CalendarDigestEntry entry;
    if (tagLine + kLength > text.Size()) {
        return entry;
    }
    const TextLines lines = text.Lines();
    std::uint8_t flags = CalendarDigestEntry::kWhole;
    bool beyond = false;
    // Sets flag when every line of the group is an integer that fits.
    const auto group = [&](std::initializer_list<std::pair<std::size_t, std::int32_t*>> fields,
                           CalendarDigestEntry::Flag flag) {
        bool all = true;
        for (const auto& [offset, value] : fields) {
            const Number read = ReadNumber(lines[tagLine + offset], *value);
            all = all && read == Number::Fits;
            beyond = beyond || read == Number::Beyond;
        }
        if (all) {
            flags |= flag;
        }
    };
    group({{kSignalHour, &entry.signalHour}, {kSignalMinute, &entry.signalMinute}},
          CalendarDigestEntry::kSignalTime);
    group({{kDay, &entry.day}, {kMonth, &entry.month}, {kYear, &entry.year}},
          CalendarDigestEntry::kEntryDate);
    group(
        {{kNextDay, &entry.nextDay}, {kNextMonth, &entry.nextMonth}, {kNextYear, &entry.nextYear}},
        CalendarDigestEntry::kNextDate);
    if (lines[tagLine + kSignalStatus] == kSignalOn) {
        flags |= CalendarDigestEntry::kSignalOn;
    }
    if (beyond) {
        flags |= CalendarDigestEntry::kUnusual;
    }
    if (const std::optional<Repeat> repeat = RepeatOfCode(lines[tagLine + kRepeat])) {
        entry.repeat = std::uint8_t(*repeat);
    }
    entry.flags = flags;
    return entry;
}

void KeepCalendarDigestWithNextDates(
    const DatabaseText& text, const CalendarDigest& before,
    const std::vector<std::pair<std::size_t, CalendarDay>>& written) {
    const std::shared_ptr<const TagIndex::KindTags> tags = text.Tags(kCalendar);
    const std::size_t count = tags->lines.size();
    if (count != before.entries_.size()) {
        return;
    }
    const auto fits = [](long long value) {
        return value >= std::numeric_limits<std::int32_t>::min() &&
               value <= std::numeric_limits<std::int32_t>::max();
    };
    auto made = std::make_shared<CalendarDigest>(before);
    made->revision_ = text.TagRevision(kCalendar);
    made->stamps_ = tags->stamps;
    if (!tags->stamps.empty()) {
        made->newestStamp_ = std::max(before.newestStamp_,
                                      *std::max_element(tags->stamps.begin(), tags->stamps.end()));
    }
    // Block by block: one whose stamp changed must be the next one written.
    std::size_t next = 0;
    for (std::size_t place = 0; place < count; ++place) {
        const bool isWritten = next < written.size() && tags->lines[place] == written[next].first;
        if (!isWritten) {
            if (tags->stamps[place] != before.stamps_[place]) {
                return;
            }
            continue;
        }
        // Blocks that share lines with a written one changed with it in other fields.
        const std::size_t tagLine = tags->lines[place];
        if ((place > 0 && tagLine - tags->lines[place - 1] < calendar_line::kLength) ||
            (place + 1 < count && tags->lines[place + 1] - tagLine < calendar_line::kLength)) {
            return;
        }
        const CalendarDay date = written[next].second;
        CalendarDigestEntry& entry = made->entries_[place];
        if (!entry.Has(CalendarDigestEntry::kWhole) || entry.Has(CalendarDigestEntry::kUnusual) ||
            !fits(date.day) || !fits(date.month) || !fits(date.year)) {
            return;
        }
        entry.nextDay = std::int32_t(date.day);
        entry.nextMonth = std::int32_t(date.month);
        entry.nextYear = std::int32_t(date.year);
        entry.flags |= CalendarDigestEntry::kNextDate;
        ++next;
    }
    if (next != written.size()) {
        return;
    }
    made->IndexSignals();
    text.KeepKindDigest(kCalendar, made);
}

void CalendarDigest::IndexSignals() {
    // Sorted by minute of the day in two passes, keeping database order within a minute.
    std::vector<std::uint32_t> minutes(entries_.size(), kMinutesPerDay);
    byMinuteStart_.assign(kMinutesPerDay + 1, 0);
    otherSignals_.clear();
    for (std::size_t place = 0; place < entries_.size(); ++place) {
        const CalendarDigestEntry& entry = entries_[place];
        if (!entry.Has(CalendarDigestEntry::kSignalOn)) {
            continue;
        }
        if (entry.Has(CalendarDigestEntry::kUnusual)) {
            otherSignals_.push_back(std::uint32_t(place));
        } else if (entry.Has(CalendarDigestEntry::kSignalTime)) {
            if (entry.signalHour >= 0 && entry.signalHour < 24 && entry.signalMinute >= 0 &&
                entry.signalMinute < 60) {
                minutes[place] = std::uint32_t(entry.signalHour * 60 + entry.signalMinute);
                ++byMinuteStart_[minutes[place] + 1];
            } else {
                otherSignals_.push_back(std::uint32_t(place));
            }
        }
        // A signal time that is no number never rings.
    }
    for (std::size_t minute = 1; minute <= kMinutesPerDay; ++minute) {
        byMinuteStart_[minute] += byMinuteStart_[minute - 1];
    }
    byMinute_.resize(byMinuteStart_[kMinutesPerDay]);
    std::vector<std::uint32_t> filled(byMinuteStart_.begin(), byMinuteStart_.end() - 1);
    for (std::size_t place = 0; place < entries_.size(); ++place) {
        if (minutes[place] < kMinutesPerDay) {
            byMinute_[filled[minutes[place]]++] = std::uint32_t(place);
        }
    }
}

std::shared_ptr<const CalendarDigest> CalendarDigestOf(const DatabaseText& text) {
    const std::uint64_t revision = text.TagRevision(kCalendar);
    const std::shared_ptr<const CalendarDigest> kept =
        std::static_pointer_cast<const CalendarDigest>(text.KindDigest(kCalendar));
    if (kept && kept->revision_ == revision) {
        return kept;
    }
    const std::shared_ptr<const TagIndex::KindTags> tags = text.Tags(kCalendar);
    const std::size_t count = tags->lines.size();
    auto made = std::make_shared<CalendarDigest>();
    made->revision_ = revision;
    made->entries_.resize(count);
    made->stamps_ = tags->stamps;
    made->newestStamp_ =
        tags->stamps.empty() ? 0 : *std::max_element(tags->stamps.begin(), tags->stamps.end());

    // A block whose stamp the kept digest has holds what it read there. Blocks keep their order
    // through every edit, so the kept stamps are looked for from where the last was found; a
    // stamp newer than all of them is a block edited since. A text that went back to an older
    // state can have blocks the kept digest never saw: those are looked for in vain, so the
    // looking is limited, and past the limit the rest is read again.
    std::vector<std::uint32_t> unread;
    unread.reserve(kept ? 64 : count);
    const std::size_t keptCount = kept ? kept->stamps_.size() : 0;
    std::size_t next = 0;
    std::size_t budget = 4 * (count + keptCount) + 64;
    for (std::size_t place = 0; place < count; ++place) {
        const std::uint64_t stamp = tags->stamps[place];
        if (kept && stamp <= kept->newestStamp_ && budget > 0) {
            std::size_t at = next;
            while (at < keptCount && kept->stamps_[at] != stamp && budget > 0) {
                ++at;
                --budget;
            }
            if (at < keptCount && kept->stamps_[at] == stamp) {
                made->entries_[place] = kept->entries_[at];
                next = at + 1;
                continue;
            }
        }
        unread.push_back(std::uint32_t(place));
    }
    ReadEntries(text, tags->lines, unread, made->entries_);
    made->IndexSignals();
    text.KeepKindDigest(kCalendar, made);
    return made;
}

}  // namespace plendra
