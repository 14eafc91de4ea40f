#pragma once

#include "calendar/calendar_entry.h"
#include "records/calendar_day.h"
#include "storage/database_text.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <utility>
#include <vector>

namespace plendra {

// The fields of one calendar entry block that the signal scan, the removal of past entries and
// the advance of next-signal dates decide by, read once from its lines. Numbers are kept as
// 32-bit integers; an entry with a number line beyond them is marked unusual, and those scans
// read its lines instead (no date the program writes comes close).
struct CalendarDigestEntry {
    enum Flag : std::uint8_t {
        // The text holds all kLength lines of the block; nothing else is set otherwise.
        kWhole = 1,
        // Signal status "1".
        kSignalOn = 2,
        // Signal hour and minute, entry date and next-signal date: every line of it an integer.
        kSignalTime = 4,
        kEntryDate = 8,
        kNextDate = 16,
        // A number line is an integer beyond 32 bits: read the entry's lines.
        kUnusual = 32,
    };
    // The repeat code as Repeat, or kUnknownRepeat for a code the program never writes.
    static constexpr std::uint8_t kUnknownRepeat = 0xFF;

    std::uint8_t flags = 0;
    std::uint8_t repeat = kUnknownRepeat;
    std::int32_t signalHour = 0;
    std::int32_t signalMinute = 0;
    std::int32_t day = 0;
    std::int32_t month = 0;
    std::int32_t year = 0;
    std::int32_t nextDay = 0;
    std::int32_t nextMonth = 0;
    std::int32_t nextYear = 0;

    bool Has(Flag flag) const { return (flags & flag) != 0; }
    bool operator==(const CalendarDigestEntry&) const = default;
    CalendarDay EntryDay() const { return {day, month, year}; }
    CalendarDay NextDay() const { return {nextDay, nextMonth, nextYear}; }
};

// The entry of the block at tagLine (whole or not) as its lines read now.
CalendarDigestEntry ReadCalendarDigestEntry(const DatabaseText& text, std::size_t tagLine);

// The digest of a text's calendar entries: one CalendarDigestEntry for each calendar tag line,
// in the order of the text's calendar tag lines (DatabaseText::Tags), whole block or not. It
// belongs to one revision of the calendar blocks; the places of the entries, and so the digest,
// stay valid while edits elsewhere move the blocks.
class CalendarDigest {
  public:
    static constexpr std::size_t kMinutesPerDay = 24 * 60;

    const std::vector<CalendarDigestEntry>& Entries() const { return entries_; }
    std::uint64_t Revision() const { return revision_; }

    // The places of the entries whose signal is switched on for minute minuteOfDay (below
    // kMinutesPerDay, hour × 60 + minute), in database order; an entry that is unusual or whose
    // signal time is outside a day is in none of them but in OtherSignals.
    std::span<const std::uint32_t> SignalsAt(std::size_t minuteOfDay) const {
        return std::span<const std::uint32_t>(byMinute_).subspan(
            byMinuteStart_[minuteOfDay],
            byMinuteStart_[minuteOfDay + 1] - byMinuteStart_[minuteOfDay]);
    }
    // The switched-on entries a scan for signals reads from their lines, in database order.
    const std::vector<std::uint32_t>& OtherSignals() const { return otherSignals_; }

  private:
    friend std::shared_ptr<const CalendarDigest> CalendarDigestOf(const DatabaseText& text);
    friend void KeepCalendarDigestWithNextDates(
        const DatabaseText& text, const CalendarDigest& before,
        const std::vector<std::pair<std::size_t, CalendarDay>>& written);

    // Fills the three above from the entries.
    void IndexSignals();

    std::uint64_t revision_ = 0;
    std::vector<CalendarDigestEntry> entries_;
    // The stamp of each entry's block when it was read (TagIndex::KindTags::stamps), and the
    // largest of them.
    std::vector<std::uint64_t> stamps_;
    std::uint64_t newestStamp_ = 0;
    // Minute m's places are byMinute_[byMinuteStart_[m]] to byMinute_[byMinuteStart_[m + 1] - 1].
    std::vector<std::uint32_t> byMinuteStart_;
    std::vector<std::uint32_t> byMinute_;
    std::vector<std::uint32_t> otherSignals_;
};

// The digest of text's calendar entries as they are now: the one kept with the text while the
// calendar blocks are unchanged, otherwise one made from it that reads again only the blocks
// whose stamps changed (all of them the first time, a few records ahead of the one being read
// so as not to wait on memory for each), kept with the text for the next reader.
std::shared_ptr<const CalendarDigest> CalendarDigestOf(const DatabaseText& text);

// After one edit wrote next-signal dates (written: tag line and date, from the top) into entries
// of text, whose digest before that edit was before: keeps for the text the digest with those
// dates, without reading the entries again, when the edit changed no other block (by the stamps)
// and every date fits. Otherwise nothing is kept, and the next reader reads the changed entries.
void KeepCalendarDigestWithNextDates(
    const DatabaseText& text, const CalendarDigest& before,
    const std::vector<std::pair<std::size_t, CalendarDay>>& written);

}  // namespace plendra
