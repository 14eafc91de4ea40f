#include "overviews/today_filters.h"

#include "calendar/calendar_entry.h"
#include "records/record_reading.h"
#include "records/task_records.h"
#include "storage/blocks.h"
#include "storage/integer_text.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <stdexcept>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// "Календарь" and "Задача" in Windows-1251.
const std::string kCalendarWord = "\xCA\xE0\xEB\xE5\xED\xE4\xE0\xF0\xFC";
const std::string kTaskWord = "\xC7\xE0\xE4\xE0\xF7\xE0";

constexpr const char* kRangeOrder =
    "Ошибка промежутка времени: час начала больше или совпадает с часом окончания.";
constexpr const char* kRangeMissing = "Поля промежутка времени не заполнены.";

enum class Repetition : std::uint8_t { Other, Daily, Monthly, Yearly };

// A stored date as the day's choice compares it. Every date the program writes fits three
// 32-bit integers, which keeps the choice's list of every entry and task small; a date with a
// wider number is read from its lines again when it is compared, and one that is no number
// when its error is to be given.
struct StoredDate {
    enum class Form : std::uint8_t { Narrow, Wide, NoNumber };
    std::int32_t day = 0;
    std::int32_t month = 0;
    std::int32_t year = 0;
    Form form = Form::NoNumber;
};

StoredDate StoreDate(const Result<CalendarDay>& date) {
    if (!date) {
        return {};
    }
    const auto narrow = [](long long value) {
        return value >= std::numeric_limits<std::int32_t>::min() &&
               value <= std::numeric_limits<std::int32_t>::max();
    };
    if (!narrow(date->day) || !narrow(date->month) || !narrow(date->year)) {
        return {0, 0, 0, StoredDate::Form::Wide};
    }
    return {std::int32_t(date->day), std::int32_t(date->month), std::int32_t(date->year),
            StoredDate::Form::Narrow};
}

// What the day's choice reads of a whole calendar entry: the block its lines are in (as the
// line source of the choice names it), its next-signal date and its repeat.
struct DayEntry {
    std::uint32_t block;
    StoredDate next;
    Repetition repetition;
};

// The same of a whole task: its block and due date.
struct DayTask {
    std::uint32_t block;
    StoredDate due;
};

// A block's name as a DayEntry or DayTask holds it.
std::uint32_t BlockName(std::size_t block) {
    if (block > std::numeric_limits<std::uint32_t>::max()) {
        throw std::length_error("Today list: more than 4 billion blocks");
    }
    return std::uint32_t(block);
}

Repetition RepetitionOf(std::string_view code) {
    if (code == RepeatCode(Repeat::Daily)) {
        return Repetition::Daily;
    }
    if (code == RepeatCode(Repeat::Monthly)) {
        return Repetition::Monthly;
    }
    if (code == RepeatCode(Repeat::Yearly)) {
        return Repetition::Yearly;
    }
    return Repetition::Other;
}

// line(block, offset) is the line at offset of the block: the choice below reads blocks only
// through it, so that a database text and the blocks kept from bytes read as they come give
// the same rows.
template <typename LineAt>
Result<CalendarDay> NextDateOf(const LineAt& line, std::size_t block) {
    using namespace calendar_line;
    return DayFromLines(line(block, kNextDay), line(block, kNextMonth), line(block, kNextYear));
}

template <typename LineAt>
Result<CalendarDay> DueOf(const LineAt& line, std::size_t block) {
    return DayFromLines(line(block, task_line::kDay), line(block, task_line::kMonth),
                        line(block, task_line::kYear));
}

// The stored date as integers; fromLines() reads it from its lines when it is wide or no number.
template <typename FromLines>
Result<CalendarDay> DateOf(const StoredDate& date, const FromLines& fromLines) {
    if (date.form == StoredDate::Form::Narrow) {
        return CalendarDay{date.day, date.month, date.year};
    }
    return fromLines();
}

// Entries occur on the viewed day by their next-signal date and repeat code: the one-off and
// weekly ones only on that date, daily ones always, monthly ones on the same day of the month,
// yearly ones on the same day and month. The entry date is not looked at.
bool OccursOn(const CalendarDay& next, Repetition repetition, CalendarDay viewed) {
    const bool sameDay = next.day == viewed.day;
    return (sameDay && next.month == viewed.month && next.year == viewed.year) ||
           repetition == Repetition::Daily || (repetition == Repetition::Monthly && sameDay) ||
           (repetition == Repetition::Yearly && sameDay && next.month == viewed.month);
}

// Tasks show from their due date on, done or not.
bool ShowsOn(const CalendarDay& due, CalendarDay viewed) {
    return !IsPastDay(viewed, due);
}

// Keeps the entries whose line at offset keep accepts.
template <typename LineAt, typename Keep>
void KeepOnly(const LineAt& line, std::vector<std::size_t>& entries, std::size_t offset,
              Keep keep) {
    std::erase_if(entries, [&](std::size_t block) { return !keep(line(block, offset)); });
}

// Drops the entries whose times lie wholly before from or after to; an entry starting at the
// hour to is kept only when it starts on the full hour. Entries without a start hour, start
// minute or end hour stay.
template <typename LineAt>
Result<void> KeepHourRange(const LineAt& line, std::vector<std::size_t>& entries, long long from,
                           long long to) {
    using namespace calendar_line;
    std::vector<std::size_t> kept;
    for (const std::size_t entry : entries) {
        const std::string_view startHourLine = line(entry, kStartHour);
        const std::string_view startMinuteLine = line(entry, kStartMinute);
        const std::string_view endHourLine = line(entry, kEndHour);
        if (startHourLine.empty() || startMinuteLine.empty() || endHourLine.empty()) {
            kept.push_back(entry);
            continue;
        }
        const Result<long long> startHour = ParseInteger(startHourLine);
        if (!startHour) {
            return startHour.Error();
        }
        const Result<long long> startMinute = ParseInteger(startMinuteLine);
        if (!startMinute) {
            return startMinute.Error();
        }
        const Result<long long> endHour = ParseInteger(endHourLine);
        if (!endHour) {
            return endHour.Error();
        }
        const bool before = *startHour < from && *endHour < from;
        const bool after = *startHour > to && *endHour > to;
        const bool startsLate = *startHour == to && *startMinute > 0;
        if (!before && !after && !startsLate) {
            kept.push_back(entry);
        }
    }
    entries = std::move(kept);
    return {};
}

// The hour range check, made whether or not the range filter is on; the range when it is on.
Result<std::optional<std::pair<long long, long long>>> HourRange(const TodayFilters& filters) {
    std::optional<long long> from;
    std::optional<long long> to;
    if (!filters.fromHour.empty()) {
        const Result<long long> value = ParseInteger(filters.fromHour);
        if (!value) {
            return value.Error();
        }
        from = *value;
    }
    if (!filters.toHour.empty()) {
        const Result<long long> value = ParseInteger(filters.toHour);
        if (!value) {
            return value.Error();
        }
        to = *value;
    }
    if (from && to && *from >= *to) {
        return Refusal(kRangeOrder);
    }
    if (!filters.hourRange) {
        return std::optional<std::pair<long long, long long>>();
    }
    if (!from || !to) {
        return Refusal(kRangeMissing);
    }
    return std::optional<std::pair<long long, long long>>(std::pair(*from, *to));
}

// The blocks of the day's entries that pass the calendar filters, in order. The first entry
// whose next-signal date is no number fails the whole list.
template <typename LineAt>
Result<std::vector<std::size_t>> FilteredEntries(const LineAt& line,
                                                 const std::vector<DayEntry>& all,
                                                 CalendarDay viewed, const TodayFilters& filters) {
    using namespace calendar_line;
    std::vector<std::size_t> entries;
    for (const DayEntry& entry : all) {
        const Result<CalendarDay> next =
            DateOf(entry.next, [&] { return NextDateOf(line, entry.block); });
        if (!next) {
            return next.Error();
        }
        if (OccursOn(*next, entry.repetition, viewed)) {
            entries.push_back(entry.block);
        }
    }
    if (filters.category) {
        KeepOnly(line, entries, kCategory,
                 [&](std::string_view text) { return text == *filters.category; });
    }
    if (filters.place) {
        KeepOnly(line, entries, kPlace,
                 [&](std::string_view text) { return text == *filters.place; });
    }
    if (filters.repeat) {
        const std::optional<std::string_view> code = RepeatCodeOfText(*filters.repeat);
        KeepOnly(line, entries, kRepeat,
                 [&](std::string_view text) { return code && text == *code; });
    }
    if (filters.signalOn) {
        KeepOnly(line, entries, kSignalStatus,
                 [](std::string_view text) { return text == kSignalOn; });
    }
    const Result<std::optional<std::pair<long long, long long>>> range = HourRange(filters);
    if (!range) {
        return range.Error();
    }
    if (*range) {
        if (const Result<void> kept =
                KeepHourRange(line, entries, (*range)->first, (*range)->second);
            !kept) {
            return kept.Error();
        }
    }
    return entries;
}

// The blocks of the tasks due on or before the viewed day, narrowed by the task filters. The
// first task whose due date is no number fails the whole list.
template <typename LineAt>
Result<std::vector<std::size_t>> FilteredTasks(const LineAt& line, const std::vector<DayTask>& all,
                                               CalendarDay viewed, const TodayFilters& filters) {
    std::vector<std::size_t> tasks;
    for (const DayTask& task : all) {
        const std::size_t block = task.block;
        const Result<CalendarDay> due = DateOf(task.due, [&] { return DueOf(line, block); });
        if (!due) {
            return due.Error();
        }
        if (!ShowsOn(*due, viewed)) {
            continue;
        }
        if (filters.priority && line(block, task_line::kPriority) != *filters.priority) {
            continue;
        }
        if (filters.onlyOverdue && !IsPastDay(*due, viewed)) {
            continue;
        }
        tasks.push_back(block);
    }
    return tasks;
}

// The rows of the day: reserve(how many), then emit(kind word, text, number) for the entries,
// then for the tasks; or the first error with no row emitted.
template <typename LineAt, typename Reserve, typename Emit>
Result<void> ChooseRows(const LineAt& line, const std::vector<DayEntry>& entries,
                        const std::vector<DayTask>& tasks, CalendarDay viewed,
                        const TodayFilters& filters, Reserve&& reserve, Emit&& emit) {
    const Result<std::vector<std::size_t>> shown = FilteredEntries(line, entries, viewed, filters);
    if (!shown) {
        return shown.Error();
    }
    const Result<std::vector<std::size_t>> due = FilteredTasks(line, tasks, viewed, filters);
    if (!due) {
        return due.Error();
    }
    reserve(shown->size() + due->size());
    for (const std::size_t block : *shown) {
        emit(std::string_view(kCalendarWord), line(block, calendar_line::kText),
             line(block, calendar_line::kNumber));
    }
    for (const std::size_t block : *due) {
        emit(std::string_view(kTaskWord), line(block, task_line::kComment),
             line(block, task_line::kNumber));
    }
    return {};
}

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

namespace {

constexpr std::string_view kEntryTag = "<calendar>";
constexpr std::string_view kTaskTag = "<todo>";

// The kind whose tag line text is, if it is the tag of an entry or a task.
std::optional<RecordKind> DayKindOpenedBy(std::string_view text) {
    if (text == kEntryTag) {
        return RecordKind::Calendar;
    }
    if (text == kTaskTag) {
        return RecordKind::Task;
    }
    return std::nullopt;
}

// Lines of a whole block of kind, as BlockLength counts them.
std::size_t LengthOf(RecordKind kind) {
    return kind == RecordKind::Calendar ? calendar_line::kLength : TagsOf(kind).fixedLength;
}

// The first CR or LF from at, or end.
const char* LineEnd(const char* at, const char* end) {
#if defined(__SSE2__)
    // Sixteen bytes at a time: one comparison finds every line end among them.
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    for (; end - at >= 16; at += 16) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        const unsigned ends = unsigned(
            _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(chunk, cr), _mm_cmpeq_epi8(chunk, lf))));
        if (ends != 0) {
            return at + __builtin_ctz(ends);
        }
    }
#endif
    while (at < end && *at != '\r' && *at != '\n') {
        ++at;
    }
    return at;
}

// Where the line after the one that ends at stop (a CR or LF before end) starts: after the
// LF of a CR LF. A CR that is the last byte of a piece ends its line; the reader passes over
// an LF that starts the next piece.
const char* NextLine(const char* stop, const char* end) {
    const char* next = stop + 1;
    if (*stop == '\r' && next < end && *next == '\n') {
        ++next;
    }
    return next;
}

// The first '<' from at (a line start) that starts a line, or none.
const char* NextTagStart(const char* at, const char* end) {
    const char* const lineStart = at;
    while (at < end) {
        const void* found = std::memchr(at, '<', std::size_t(end - at));
        if (found == nullptr) {
            return nullptr;
        }
        const char* const tag = static_cast<const char*>(found);
        if (tag == lineStart || tag[-1] == '\r' || tag[-1] == '\n') {
            return tag;
        }
        at = tag + 1;
    }
    return nullptr;
}

}  // namespace

// Blocks are read where the bytes lie when a block lies whole in one piece with no other
// entry or task opened inside it; else line by line, the lines of an open block copied as
// they come. Only the lines of the blocks that can show are kept. Where no block is open the
// bytes are searched only for a '<' that starts a line, as only a tag line can open one.
struct TodayListReader::State {
    // A block whose tag line has been read and whose lines are still coming.
    struct Open {
        RecordKind kind = RecordKind::Calendar;
        std::size_t length = 0;  // lines of the whole block
        std::size_t count = 0;
        std::string bytes;
        std::array<std::size_t, calendar_line::kLength + 1> starts{};  // the longest block

        std::string_view Line(std::size_t offset) const {
            return std::string_view(bytes).substr(starts[offset],
                                                  starts[offset + 1] - starts[offset]);
        }
    };

    CalendarDay viewed;
    TodayFilters filters;
    std::size_t lines = 0;  // counted up to the header block's lines
    bool midLine = false;   // the bytes so far end inside a line
    bool keepLine = false;  // ... whose bytes so far are in partial (else it cannot matter)
    bool afterCr = false;   // the bytes so far end with a CR: an LF next belongs to it
    std::string partial;
    std::vector<Open> open;  // oldest first
    bool entryFailed = false;
    bool taskFailed = false;
    // The lines of the kept blocks back to back in kept: a block is named by its index in
    // keptBlocks, which holds where its bytes start and where each line ends (from the start).
    // Of a block that can show only the lines the choice reads are kept (the others are empty);
    // the first block whose date is no number is kept whole, for its error.
    struct KeptBlock {
        std::size_t base;
        std::array<std::uint32_t, calendar_line::kLength + 1> ends;
    };
    std::string kept;
    std::vector<KeptBlock> keptBlocks;
    std::array<bool, calendar_line::kLength> entryLines{};
    std::array<bool, calendar_line::kLength> taskLines{};
    std::vector<DayEntry> entries;
    std::vector<DayTask> tasks;

    State(CalendarDay day, TodayFilters chosen) : viewed(day), filters(std::move(chosen)) {
        using namespace calendar_line;
        entryLines[kNumber] = entryLines[kText] = true;
        entryLines[kCategory] = filters.category.has_value();
        entryLines[kPlace] = filters.place.has_value();
        entryLines[kRepeat] = filters.repeat.has_value();
        entryLines[kSignalStatus] = filters.signalOn;
        entryLines[kStartHour] = entryLines[kStartMinute] = entryLines[kEndHour] =
            filters.hourRange;
        taskLines[task_line::kNumber] = taskLines[task_line::kComment] = true;
        taskLines[task_line::kPriority] = filters.priority.has_value();
    }

    std::string_view KeptLine(std::size_t block, std::size_t offset) const {
        const KeptBlock& kept = keptBlocks[block];
        const std::size_t start = offset == 0 ? 0 : kept.ends[offset - 1];
        return std::string_view(this->kept).substr(kept.base + start, kept.ends[offset] - start);
    }

    // Only a tag line can matter: no block is open and the header's lines are counted.
    bool OnlyTagsMatter() const { return open.empty() && lines >= DatabaseText::kHeaderLines; }

    // Whether a block of kind is still to be read: blocks after the first whose date is no
    // number cannot change the list (an entry's error comes before any task's).
    bool Wanted(RecordKind kind) const {
        return !entryFailed && (kind == RecordKind::Calendar || !taskFailed);
    }

    // Copies the lines of the block (line(offset)) that wanted names, or all of them, into
    // kept; the name of the block.
    template <typename LineAt>
    std::uint32_t Keep(RecordKind kind, const LineAt& line, bool whole) {
        const std::array<bool, calendar_line::kLength>& wanted =
            kind == RecordKind::Calendar ? entryLines : taskLines;
        KeptBlock block{kept.size(), {}};
        for (std::size_t i = 0; i < LengthOf(kind); ++i) {
            if (whole || wanted[i]) {
                kept += line(i);
            }
            if (kept.size() - block.base > std::numeric_limits<std::uint32_t>::max()) {
                throw std::length_error("TodayListReader: a block of more than 4 GiB");
            }
            block.ends[i] = std::uint32_t(kept.size() - block.base);
        }
        keptBlocks.push_back(block);
        return BlockName(keptBlocks.size() - 1);
    }

    // A block with all its lines: kept when it can show on the viewed day or is the first of
    // its kind whose date is no number (whose error the list then gives).
    template <typename LineAt>
    void Close(RecordKind kind, const LineAt& line) {
        const auto at = [&line](std::size_t, std::size_t offset) { return line(offset); };
        if (kind == RecordKind::Calendar) {
            const Result<CalendarDay> next = NextDateOf(at, 0);
            const Repetition repetition = RepetitionOf(line(calendar_line::kRepeat));
            // A wide date is read from the block's lines again: the block is kept whole.
            const StoredDate stored = StoreDate(next);
            if (!next) {
                entryFailed = true;
                entries.push_back({Keep(kind, line, true), stored, repetition});
            } else if (OccursOn(*next, repetition, viewed)) {
                entries.push_back({Keep(kind, line, stored.form != StoredDate::Form::Narrow),
                                   stored, repetition});
            }
        } else {
            const Result<CalendarDay> due = DueOf(at, 0);
            const StoredDate stored = StoreDate(due);
            if (!due) {
                taskFailed = true;
                tasks.push_back({Keep(kind, line, true), stored});
            } else if (ShowsOn(*due, viewed)) {
                tasks.push_back(
                    {Keep(kind, line, stored.form != StoredDate::Form::Narrow), stored});
            }
        }
    }

    // One whole line, read line by line.
    void Line(std::string_view text) {
        if (lines < DatabaseText::kHeaderLines) {
            ++lines;
        }
        bool closed = false;
        for (Open& block : open) {
            block.bytes += text;
            block.starts[++block.count] = block.bytes.size();
            if (block.count == block.length) {
                Close(block.kind, [&block](std::size_t offset) { return block.Line(offset); });
                closed = true;
            }
        }
        if (closed) {
            std::erase_if(open, [](const Open& block) { return block.count == block.length; });
        }
        if (const std::optional<RecordKind> kind = DayKindOpenedBy(text); kind && Wanted(*kind)) {
            Open block;
            block.kind = *kind;
            block.length = LengthOf(*kind);
            block.bytes = text;
            block.count = 1;
            block.starts[1] = text.size();
            open.push_back(std::move(block));
        }
    }

    // The block of kind whose tag line starts at tag, read where it lies when it lies whole
    // before end with no tag line of an entry or a task among its other lines: where the bytes
    // go on after it; none (nothing read) otherwise.
    const char* WholeBlock(RecordKind kind, const char* tag, const char* end) {
        std::array<std::string_view, calendar_line::kLength> blockLines;
        const std::size_t length = LengthOf(kind);
        const char* at = tag;
        for (std::size_t i = 0; i < length; ++i) {
            const char* const stop = LineEnd(at, end);
            // The last line's end must be there too: a CR may yet be followed by its LF.
            if (stop == end || (*stop == '\r' && stop + 1 == end)) {
                return nullptr;
            }
            blockLines[i] = std::string_view(at, std::size_t(stop - at));
            if (i > 0 && DayKindOpenedBy(blockLines[i])) {
                return nullptr;
            }
            at = NextLine(stop, end);
        }
        if (Wanted(kind)) {
            Close(kind, [&blockLines](std::size_t offset) { return blockLines[offset]; });
        }
        return at;
    }
};

TodayListReader::TodayListReader(CalendarDay viewed, TodayFilters filters)
    : state_(std::make_unique<State>(viewed, std::move(filters))) {}

TodayListReader::~TodayListReader() = default;

void TodayListReader::Take(std::string_view bytes) {
    State& state = *state_;
    const char* at = bytes.data();
    const char* const end = at + bytes.size();
    if (at == end) {
        return;
    }
    if (state.afterCr) {
        state.afterCr = false;
        if (*at == '\n') {
            ++at;
        }
    }
    while (at < end) {
        if (!state.midLine && state.OnlyTagsMatter()) {
            const char* const tag = NextTagStart(at, end);
            if (tag == nullptr) {
                // What is left of the last line does not start with '<'.
                const char last = end[-1];
                state.midLine = last != '\r' && last != '\n';
                state.keepLine = false;
                state.afterCr = last == '\r';
                return;
            }
            at = tag;
            const char* const stop = LineEnd(tag, end);
            if (stop != end) {
                const std::optional<RecordKind> kind =
                    DayKindOpenedBy(std::string_view(tag, std::size_t(stop - tag)));
                if (!kind) {
                    // Another tag line (or a line of text starting with '<'): passed over.
                    at = NextLine(stop, end);
                    if (*stop == '\r' && stop + 1 == end) {
                        state.afterCr = true;
                    }
                    continue;
                }
                if (const char* const after = state.WholeBlock(*kind, tag, end)) {
                    at = after;
                    continue;
                }
            }
        }
        const char* const stop = LineEnd(at, end);
        if (stop == end) {
            if (!state.midLine) {
                state.midLine = true;
                state.keepLine = true;
                state.partial.assign(at, end);
            } else if (state.keepLine) {
                state.partial.append(at, end);
            }
            return;
        }
        if (state.midLine) {
            state.midLine = false;
            if (state.keepLine) {
                state.partial.append(at, stop);
                state.Line(state.partial);
            }
        } else {
            state.Line(std::string_view(at, std::size_t(stop - at)));
        }
        at = NextLine(stop, end);
        if (*stop == '\r' && stop + 1 == end) {
            state.afterCr = true;
        }
    }
}

void TodayListReader::Finish() {
    State& state = *state_;
    if (state.midLine && state.keepLine) {
        state.Line(state.partial);
    }
    state.midLine = false;
    state.afterCr = false;
    // Blocks cut off by the end are not whole: passed over.
    state.open.clear();
}

bool TodayListReader::HasHeader() const {
    return state_->lines >= DatabaseText::kHeaderLines;
}

Result<void> TodayListReader::ForEachRow(
    const std::function<void(std::string_view kind, std::string_view text,
                             std::string_view number)>& visit) const {
    const State& state = *state_;
    const auto line = [&state](std::size_t block, std::size_t offset) {
        return state.KeptLine(block, offset);
    };
    return ChooseRows(
        line, state.entries, state.tasks, state.viewed, state.filters, [](std::size_t) {}, visit);
}

Result<RecordRows> TodayListReader::Rows() const {
    RecordRows rows;
    const Result<void> chosen =
        ForEachRow([&rows](std::string_view kind, std::string_view shown, std::string_view number) {
            rows.Add({kind, shown, number}, number);
        });
    if (!chosen) {
        return chosen.Error();
    }
    return rows;
}

}  // namespace plendra
