#include "overviews/today_list_reader.h"

#include "overviews/day_rules.h"
#include "storage/blocks.h"

#include <array>
#include <cstring>
#include <limits>
#include <stdexcept>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace plendra {

using namespace day_rules;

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
