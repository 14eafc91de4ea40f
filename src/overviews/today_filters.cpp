#include "overviews/today_filters.h"

#include "calendar/calendar_entry.h"
#include "overviews/day_rules.h"
#include "records/record_reading.h"
#include "records/task_records.h"
#include "storage/blocks.h"
#include "storage/integer_text.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <stdexcept>

namespace plendra {

// "Без повтора", "Ежедневный", "Еженедельный", "Ежемесячный", "Ежегодный" in Windows-1251.
const std::array<std::string, 5> kTodayRepeatTexts = {
    "\xC1\xE5\xE7 \xEF\xEE\xE2\xF2\xEE\xF0\xE0", "\xC5\xE6\xE5\xE4\xED\xE5\xE2\xED\xFB\xE9",
    "\xC5\xE6\xE5\xED\xE5\xE4\xE5\xEB\xFC\xED\xFB\xE9",
    "\xC5\xE6\xE5\xEC\xE5\xF1\xFF\xF7\xED\xFB\xE9", "\xC5\xE6\xE5\xE3\xEE\xE4\xED\xFB\xE9"};

namespace {

// The repeat rules of kTodayRepeatTexts, in their order.
constexpr std::array<Repeat, 5> kRepeatsOfTexts = {Repeat::None, Repeat::Daily, Repeat::Weekly,
                                                   Repeat::Monthly, Repeat::Yearly};

using namespace day_rules;

// What the day's choice reads of every whole calendar entry and task of a text, in database
// order: read from the text once for each revision of it (and its size: a text moved from is
// empty). The lines a row shows (the entry's text or the task's comment, and the number) are
// copied together in database order, so that the rows of a day are read from one buffer, not
// from lines spread over the whole text; the filters read the text itself.
struct DayBlocks {
    static constexpr std::size_t kNumberOffset = calendar_line::kNumber;
    static_assert(task_line::kNumber == kNumberOffset);
    struct Block {
        std::size_t tagLine;
        std::uint32_t shownAt;  // in shown, the shown line and then the number line
        std::uint32_t shownSize;
        std::uint32_t numberSize;
        std::uint8_t shownOffset;  // calendar_line::kText or task_line::kComment
    };
    std::uint64_t revision = 0;
    std::size_t size = 0;
    std::vector<Block> blocks;  // named by their index
    std::string shown;
    std::vector<DayEntry> entries;
    std::vector<DayTask> tasks;

    std::uint32_t Add(const DatabaseText& text, std::size_t tagLine, std::uint8_t shownOffset) {
        const std::string_view line = text.Line(tagLine + shownOffset);
        const std::string_view number = text.Line(tagLine + kNumberOffset);
        if (shown.size() + line.size() + number.size() >
            std::numeric_limits<std::uint32_t>::max()) {
            throw std::length_error("Today list: more than 4 GiB of rows");
        }
        blocks.push_back({tagLine, std::uint32_t(shown.size()), std::uint32_t(line.size()),
                          std::uint32_t(number.size()), shownOffset});
        shown.append(line).append(number);
        return BlockName(blocks.size() - 1);
    }

    std::string_view Line(const DatabaseText& text, std::size_t block, std::size_t offset) const {
        const Block& kept = blocks[block];
        if (offset == kept.shownOffset) {
            return std::string_view(shown).substr(kept.shownAt, kept.shownSize);
        }
        if (offset == kNumberOffset) {
            return std::string_view(shown).substr(kept.shownAt + kept.shownSize, kept.numberSize);
        }
        return text.Line(kept.tagLine + offset);
    }
};

std::shared_ptr<const DayBlocks> BlocksOfDay(const DatabaseText& text) {
    thread_local std::shared_ptr<const DayBlocks> kept;
    if (kept && kept->revision == text.Revision() && kept->size == text.Size()) {
        return kept;
    }
    auto blocks = std::make_shared<DayBlocks>();
    blocks->revision = text.Revision();
    blocks->size = text.Size();
    const std::size_t size = text.Size();
    ForEachRecordOf(
        text, {RecordKind::Calendar, RecordKind::Task}, [&](RecordKind kind, std::size_t tagLine) {
            if (kind == RecordKind::Calendar) {
                if (tagLine + calendar_line::kLength <= size) {
                    const Result<CalendarDay> next = NextSignalDateAt(text, tagLine);
                    blocks->entries.push_back(
                        {blocks->Add(text, tagLine, calendar_line::kText), StoreDate(next),
                         RepetitionOf(EntryLine(text, tagLine, calendar_line::kRepeat))});
                }
            } else if (BlockLength(text, kind, tagLine)) {
                const Result<CalendarDay> due = DayFromLines(text.Line(tagLine + task_line::kDay),
                                                             text.Line(tagLine + task_line::kMonth),
                                                             text.Line(tagLine + task_line::kYear));
                blocks->tasks.push_back(
                    {blocks->Add(text, tagLine, task_line::kComment), StoreDate(due)});
            }
        });
    kept = std::move(blocks);
    return kept;
}

}  // namespace

std::optional<std::string_view> RepeatCodeOfText(std::string_view text) {
    const auto found = std::find(kTodayRepeatTexts.begin(), kTodayRepeatTexts.end(), text);
    if (found == kTodayRepeatTexts.end()) {
        return std::nullopt;
    }
    return RepeatCode(kRepeatsOfTexts[std::size_t(found - kTodayRepeatTexts.begin())]);
}

std::string CappedHour(std::string_view typed) {
    const std::optional<long long> value = TryParseInteger(typed);
    return value && *value > 24 ? "24" : std::string(typed);
}

Result<RecordRows> RunTodayFilters(const DatabaseText& text, CalendarDay viewed,
                                   const TodayFilters& filters) {
    const std::shared_ptr<const DayBlocks> blocks = BlocksOfDay(text);
    const auto line = [&text, &blocks](std::size_t block, std::size_t offset) {
        return blocks->Line(text, block, offset);
    };
    RecordRows rows;
    const Result<void> chosen = ChooseRows(
        line, blocks->entries, blocks->tasks, viewed, filters,
        [&rows](std::size_t count) { rows.Reserve(count, 3, 0); },
        [&rows](std::string_view kind, std::string_view shown, std::string_view number) {
            rows.Add({kind, shown, number}, number);
        });
    if (!chosen) {
        return chosen.Error();
    }
    return rows;
}

}  // namespace plendra
