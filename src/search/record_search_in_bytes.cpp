#include "search/record_search.h"

#include "search/scan_instructions.h"
#include "search/search_rows.h"
#include "storage/integer_text.h"
#include "storage/memory_pages.h"

#include <string.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <memory>
#include <stdexcept>

namespace plendra {

using namespace search_rows;

namespace {

// A text given as the bytes of a file: lines end at CR LF, a lone CR or a lone LF, and a
// last line without a line end counts when it is not empty (as DatabaseText::FromBytes splits).

// Where the line running through at ends: its CR or LF, or end.
const char* LineEndAt(const char* at, const char* end) {
#if defined(__SSE2__)
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    for (; end - at >= 16; at += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        const auto ends =
            unsigned(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(a, cr), _mm_cmpeq_epi8(a, lf))));
        if (ends != 0) {
            return at + __builtin_ctz(ends);
        }
    }
#endif
    while (at < end && !IsLineEnd(*at)) {
        ++at;
    }
    return at;
}

// The line starting at at; at moves on to the start of the next line.
std::string_view TakeLine(const char*& at, const char* end) {
    const char* const start = at;
    const char* const stop = LineEndAt(at, end);
    at = stop;
    if (at < end) {
        at += (*at == '\r' && at + 1 < end && at[1] == '\n') ? 2 : 1;
    }
    return {start, std::size_t(stop - start)};
}

// An opening tag of a wanted kind.
struct OpenTag {
    RecordKind kind;
    std::string_view line;
};

// What one pass over some bytes finds: the lines that hold the query and the tag lines, with
// where each starts.
struct ScanFinds {
    struct Tag {
        RecordKind kind;
        std::size_t line;
        const char* at;
    };
    std::vector<std::size_t> holding;  // ascending, each once
    std::vector<Tag> tags;             // from the top
};

// One pass over the bytes: every line end, every line that equals a wanted kind's opening tag
// and every line that holds query (none when query is empty).
class ByteScan {
  public:
    // bytes start a line, which is line firstLine of the text.
    ByteScan(std::string_view bytes, std::string_view query, const std::vector<OpenTag>& tags,
             std::size_t firstLine, ScanFinds& finds)
        : begin_(bytes.data()),
          end_(bytes.data() + bytes.size()),
          query_(query),
          tags_(tags),
          firstLine_(firstLine),
          finds_(finds) {}

    // The count of lines of the bytes: their line ends, and a last line without one when it is
    // not empty.
    std::size_t Run() {
        const char* at = begin_;
        std::size_t line = firstLine_;
        unsigned previousCr = 0;   // the byte before the chunk is a CR
        unsigned previousEnd = 1;  // the chunk starts a line
#if defined(PLENDRA_SCAN_AVX2)
        static const bool kAvx2 =
            __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt");
        if (kAvx2) {
            at = ScanAvx2(at, line, previousCr, previousEnd);
        }
#endif
#if defined(__SSE2__)
        const std::size_t reach = std::max<std::size_t>(query_.size(), 1) + 15;
        const __m128i cr = _mm_set1_epi8('\r');
        const __m128i lf = _mm_set1_epi8('\n');
        const __m128i open = _mm_set1_epi8('<');
        const __m128i first = _mm_set1_epi8(query_.empty() ? '\0' : query_.front());
        const __m128i last = _mm_set1_epi8(query_.empty() ? '\0' : query_.back());
        const std::size_t lastAt = query_.empty() ? 0 : query_.size() - 1;
        for (; std::size_t(end_ - at) >= reach; at += 16) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
            const unsigned crs = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(a, cr)));
            const unsigned lfs = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(a, lf)));
            // A line end is a CR, or an LF that does not follow one.
            const unsigned ends = crs | (lfs & ~((crs << 1) | previousCr));
            const unsigned starts = ((crs | lfs) << 1) | previousEnd;
            previousCr = crs >> 15;
            previousEnd = ((crs | lfs) >> 15) & 1u;
            if (!query_.empty()) {
                const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + lastAt));
                for (unsigned both = unsigned(_mm_movemask_epi8(
                         _mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(b, last))));
                     both != 0; both &= both - 1) {
                    const unsigned place = unsigned(__builtin_ctz(both));
                    if (Holds(at + place)) {
                        AddHolding(line + Below(ends, place));
                    }
                }
            }
            for (unsigned tags = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(a, open))) & starts;
                 tags != 0; tags &= tags - 1) {
                const unsigned place = unsigned(__builtin_ctz(tags));
                AddTag(at + place, line + Below(ends, place));
            }
            line += CountBits(ends);
        }
#endif
        for (; at < end_; ++at) {
            const bool startsLine = at == begin_ || IsLineEnd(at[-1]);
            if (!query_.empty() && std::size_t(end_ - at) >= query_.size() && Holds(at)) {
                AddHolding(line);
            }
            if (startsLine && *at == '<') {
                AddTag(at, line);
            }
            if (*at == '\r' || (*at == '\n' && !(at > begin_ && at[-1] == '\r'))) {
                ++line;
            }
        }
        // A last line without a line end counts when it is not empty.
        return line - firstLine_ + (begin_ < end_ && !IsLineEnd(end_[-1]) ? 1 : 0);
    }

  private:
#if defined(PLENDRA_SCAN_AVX2)
    // The loop of Run thirty-two bytes at a time, where the processor has the instructions;
    // returns where it stopped, with the line and the state of the last byte carried on.
    __attribute__((target("avx2,popcnt"))) const char* ScanAvx2(const char* at, std::size_t& line,
                                                                unsigned& previousCr,
                                                                unsigned& previousEnd) {
        const std::size_t reach = std::max<std::size_t>(query_.size(), 1) + 31;
        const __m256i cr = _mm256_set1_epi8('\r');
        const __m256i lf = _mm256_set1_epi8('\n');
        const __m256i open = _mm256_set1_epi8('<');
        const __m256i first = _mm256_set1_epi8(query_.empty() ? '\0' : query_.front());
        const __m256i last = _mm256_set1_epi8(query_.empty() ? '\0' : query_.back());
        const std::size_t lastAt = query_.empty() ? 0 : query_.size() - 1;
        // The second byte too, where the query has three or more (in Russian text the first and
        // last alone agree often).
        const std::size_t secondAt = query_.size() >= 3 ? 1 : 0;
        const __m256i second = _mm256_set1_epi8(query_.empty() ? '\0' : query_[secondAt]);
        const auto below = [](std::uint32_t bits, unsigned place) {
            return std::size_t(__builtin_popcount(bits & ((std::uint32_t(1) << place) - 1u)));
        };
        for (; std::size_t(end_ - at) >= reach; at += 32) {
            const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
            const auto crs = std::uint32_t(_mm256_movemask_epi8(_mm256_cmpeq_epi8(a, cr)));
            const auto lfs = std::uint32_t(_mm256_movemask_epi8(_mm256_cmpeq_epi8(a, lf)));
            const std::uint32_t ends = crs | (lfs & ~((crs << 1) | previousCr));
            const std::uint32_t starts = ((crs | lfs) << 1) | previousEnd;
            previousCr = crs >> 31;
            previousEnd = (crs | lfs) >> 31;
            if (!query_.empty()) {
                const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + lastAt));
                const __m256i c =
                    _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + secondAt));
                const __m256i all = _mm256_and_si256(
                    _mm256_and_si256(_mm256_cmpeq_epi8(a, first), _mm256_cmpeq_epi8(b, last)),
                    _mm256_cmpeq_epi8(c, second));
                for (auto both = std::uint32_t(_mm256_movemask_epi8(all)); both != 0;
                     both &= both - 1) {
                    const auto place = unsigned(__builtin_ctz(both));
                    if (Holds(at + place)) {
                        AddHolding(line + below(ends, place));
                    }
                }
            }
            for (auto tags =
                     std::uint32_t(_mm256_movemask_epi8(_mm256_cmpeq_epi8(a, open))) & starts;
                 tags != 0; tags &= tags - 1) {
                const auto place = unsigned(__builtin_ctz(tags));
                AddTag(at + place, line + below(ends, place));
            }
            line += std::size_t(__builtin_popcount(ends));
        }
        return at;
    }
#endif

    // The bits set among sixteen, by table: the baseline instruction set has no bit count.
    static std::size_t CountBits(unsigned bits) {
        static constexpr auto kBits = [] {
            std::array<std::uint8_t, 256> table{};
            for (unsigned i = 0; i < 256; ++i) {
                table[i] = std::uint8_t((i & 1u) + table[i >> 1]);
            }
            return table;
        }();
        return std::size_t(kBits[bits & 0xFFu]) + kBits[(bits >> 8) & 0xFFu];
    }

    static std::size_t Below(unsigned bits, unsigned place) {
        return CountBits(bits & ((1u << place) - 1u));
    }

    // Whether the query starts at at (its first and last bytes may already be known to agree).
    bool Holds(const char* at) const {
        return std::size_t(end_ - at) >= query_.size() &&
               ::memcmp(at, query_.data(), query_.size()) == 0;
    }

    void AddHolding(std::size_t line) {
        if (finds_.holding.empty() || finds_.holding.back() != line) {
            finds_.holding.push_back(line);
        }
    }

    void AddTag(const char* at, std::size_t line) {
        const std::size_t left = std::size_t(end_ - at);
        if (left < 2) {
            return;
        }
        for (const OpenTag& tag : tags_) {
            // The opening tags differ in their second or third byte.
            if (tag.line[1] != at[1] || (left > 2 && tag.line[2] != at[2])) {
                continue;
            }
            const std::size_t n = tag.line.size();
            if (left >= n && ::memcmp(at, tag.line.data(), n) == 0 &&
                (left == n || IsLineEnd(at[n]))) {
                finds_.tags.push_back({tag.kind, line, at});
                return;
            }
        }
    }

    const char* begin_;
    const char* end_;
    std::string_view query_;
    const std::vector<OpenTag>& tags_;
    std::size_t firstLine_;
    ScanFinds& finds_;
};

// The lines after a tag line that the rows are made of: the number line, a note's count line,
// the naming line and a contact's first name.
std::size_t LastReadOffset(RecordKind kind) {
    return std::max(kind == RecordKind::Contact ? kContactFirstNameOffset : kNoteCountOffset,
                    kNamingOffset[std::size_t(kind)]);
}

}  // namespace

// What the search keeps of every tag line of a wanted kind: its line, its number line, a note's
// count and the lines that name the record, copied while their bytes are at hand (the bytes
// given to Add do not stay).
struct ComplexSearchInPieces::KindTags {
    struct Tag {
        std::uint64_t numberHash = 0;
        std::uint32_t line = 0;
        // Places in the kept bytes: the number, naming and first-name lines.
        std::array<std::uint32_t, 3> start{};
        std::array<std::uint32_t, 3> length{};
    };
    std::vector<Tag> tags;
    std::vector<std::optional<long long>> counts;  // of a note, by tag
    // The first note count line that is no number, with its tag.
    std::optional<std::pair<std::size_t, std::string>> unreadableCount;
    std::size_t read = 0;  // the tags before it have all their lines read
    // The pages of the room of tags asked for so far (ProvideAhead).
    std::size_t provided = 0;
    char* base = nullptr;
};

struct ComplexSearchInPieces::State {
    std::string query;
    std::vector<OpenTag> open;
    std::array<KindTags, kRecordKinds.size()> kinds;
    std::string kept;              // the bytes of the lines copied for the rows
    std::string carried;           // the start of a line that a piece cut off
    std::size_t keptProvided = 0;  // the pages of the room of kept asked for (ProvideAhead)
    char* keptBase = nullptr;
    std::vector<std::size_t> holding;
    ScanFinds finds;
    std::size_t lines = 0;  // the lines of the bytes scanned so far
    bool finished = false;
};

namespace {

// Copies line, the offset-th line after the tag line of tag, into the kept bytes where the
// search needs it.
void KeepLine(ComplexSearchInPieces::State& state, RecordKind kind,
              ComplexSearchInPieces::KindTags& kindTags, std::size_t i, std::size_t offset,
              std::string_view line) {
    ComplexSearchInPieces::KindTags::Tag& tag = kindTags.tags[i];
    const auto keep = [&](std::size_t slot) {
        if (state.kept.size() + line.size() > std::numeric_limits<std::uint32_t>::max()) {
            throw std::length_error("ComplexSearchInPieces: more than 4 GiB of kept lines");
        }
        tag.start[slot] = std::uint32_t(state.kept.size());
        tag.length[slot] = std::uint32_t(line.size());
        state.kept.append(line);
    };
    if (offset == kNumberOffset) {
        tag.numberHash = NumberHash(line);
        keep(0);
    }
    if (kind == RecordKind::Note && offset == kNoteCountOffset) {
        kindTags.counts[i] = TryParseInteger(line);
        if (!kindTags.counts[i] &&
            (!kindTags.unreadableCount || i < kindTags.unreadableCount->first)) {
            kindTags.unreadableCount.emplace(i, line);
        }
    }
    if (offset == kNamingOffset[std::size_t(kind)]) {
        keep(1);
    }
    if (kind == RecordKind::Contact && offset == kContactFirstNameOffset) {
        keep(2);
    }
}

// Reads, for the tags whose lines run into bytes (the lines from first, first + count of them),
// the lines that lie there.
void ReadTagLines(ComplexSearchInPieces::State& state, std::string_view bytes, std::size_t first,
                  std::size_t count) {
    using KindTags = ComplexSearchInPieces::KindTags;
    const char* const end = bytes.data() + bytes.size();
    for (const OpenTag& open : state.open) {
        KindTags& kindTags = state.kinds[std::size_t(open.kind)];
        const std::size_t last = LastReadOffset(open.kind);
        for (std::size_t i = kindTags.read; i < kindTags.tags.size(); ++i) {
            const std::size_t line = kindTags.tags[i].line;
            // From the first of its lines that lies in these bytes.
            const char* at = bytes.data();
            for (std::size_t offset = first - line; offset <= last && line + offset < first + count;
                 ++offset) {
                KeepLine(state, open.kind, kindTags, i, offset, TakeLine(at, end));
            }
        }
    }
    for (const ScanFinds::Tag& found : state.finds.tags) {
        KindTags& kindTags = state.kinds[std::size_t(found.kind)];
        if (found.line > std::numeric_limits<std::uint32_t>::max()) {
            throw std::length_error("ComplexSearchInPieces: more than 4 G lines");
        }
        const std::size_t i = kindTags.tags.size();
        kindTags.tags.push_back({0, std::uint32_t(found.line), {}, {}});
        if (found.kind == RecordKind::Note) {
            kindTags.counts.emplace_back();
        }
        const std::size_t last = LastReadOffset(found.kind);
        const char* at = found.at;
        TakeLine(at, end);
        for (std::size_t offset = 1; offset <= last && found.line + offset < first + count;
             ++offset) {
            KeepLine(state, found.kind, kindTags, i, offset, TakeLine(at, end));
        }
    }
    // A tag whose last line lies beyond these bytes waits for the next ones.
    for (const OpenTag& open : state.open) {
        KindTags& kindTags = state.kinds[std::size_t(open.kind)];
        const std::size_t last = LastReadOffset(open.kind);
        while (kindTags.read < kindTags.tags.size() &&
               kindTags.tags[kindTags.read].line + last < first + count) {
            ++kindTags.read;
        }
    }
}

// Asks for the pages of the next part of the room of a growing buffer (data, size bytes in use
// of capacity) in one go, a chunk ahead of what is used, instead of a fault per page as it
// fills; provided is how far that has gone.
void ProvideAhead(const void* data, std::size_t size, std::size_t capacity, std::size_t& provided,
                  char*& base) {
    constexpr std::size_t kAhead = std::size_t(1) << 17;
    char* const start = static_cast<char*>(const_cast<void*>(data));
    if (start != base) {
        base = start;  // a new room: what was asked for before lies elsewhere
        provided = size;
    }
    if (provided < size + kAhead / 2 && provided < capacity) {
        const std::size_t to = std::min(capacity, std::max(provided, size) + kAhead);
        ProvidePagesForWriting(start + std::max(provided, size), start + to);
        provided = to;
    }
}

// Scans bytes that start a line: what they hold and the lines the rows may need of them.
void ScanLines(ComplexSearchInPieces::State& state, std::string_view bytes) {
    if (bytes.empty()) {
        return;
    }
    for (const OpenTag& open : state.open) {
        ComplexSearchInPieces::KindTags& kindTags = state.kinds[std::size_t(open.kind)];
        using Tag = ComplexSearchInPieces::KindTags::Tag;
        ProvideAhead(kindTags.tags.data(), kindTags.tags.size() * sizeof(Tag),
                     kindTags.tags.capacity() * sizeof(Tag), kindTags.provided, kindTags.base);
    }
    ProvideAhead(state.kept.data(), state.kept.size(), state.kept.capacity(), state.keptProvided,
                 state.keptBase);
    state.finds.holding.clear();
    state.finds.tags.clear();
    const std::size_t count =
        ByteScan(bytes, state.query, state.open, state.lines, state.finds).Run();
    for (const std::size_t line : state.finds.holding) {
        if (state.holding.empty() || state.holding.back() != line) {
            state.holding.push_back(line);
        }
    }
    ReadTagLines(state, bytes, state.lines, count);
    state.lines += count;
}

}  // namespace

ComplexSearchInPieces::ComplexSearchInPieces(std::string_view query,
                                             const std::vector<RecordKind>& kinds)
    : state_(std::make_unique<State>()) {
    // No line of such a text holds a line end: the bytes are only counted into lines.
    if (!HoldsLineEnd(query)) {
        state_->query = query;
    }
    state_->finished = query.empty();
    for (const RecordKind kind : kRecordKinds) {
        if (Wanted(kinds, kind)) {
            state_->open.push_back({kind, TagsOf(kind).open});
        }
    }
}

ComplexSearchInPieces::~ComplexSearchInPieces() = default;
ComplexSearchInPieces::ComplexSearchInPieces(ComplexSearchInPieces&&) noexcept = default;
ComplexSearchInPieces& ComplexSearchInPieces::operator=(ComplexSearchInPieces&&) noexcept = default;

void ComplexSearchInPieces::Reserve(std::size_t bytes) {
    // A block every 128 bytes is more than a database of records has; room that is never
    // written costs nothing, where growing copies what was kept and touches fresh memory again.
    for (const OpenTag& open : state_->open) {
        KindTags& kindTags = state_->kinds[std::size_t(open.kind)];
        kindTags.tags.reserve(bytes / 128);
        if (open.kind == RecordKind::Note) {
            kindTags.counts.reserve(bytes / 128);
        }
    }
    state_->kept.reserve(bytes / 4);
}

void ComplexSearchInPieces::Add(std::string_view piece) {
    State& state = *state_;
    if (!state.carried.empty()) {
        // Only the end of the line cut off joins what is kept; the rest of the piece is scanned
        // where it lies.
        const auto* lf = static_cast<const char*>(::memchr(piece.data(), '\n', piece.size()));
        if (lf == nullptr) {
            state.carried.append(piece);
            return;
        }
        const std::size_t lineEnd = std::size_t(lf - piece.data()) + 1;
        state.carried.append(piece.substr(0, lineEnd));
        ScanLines(state, state.carried);
        state.carried.clear();
        piece.remove_prefix(lineEnd);
    }
    // Up to the last LF: a CR at the end of a piece may be the first half of a CR LF.
    const auto* lf = static_cast<const char*>(::memrchr(piece.data(), '\n', piece.size()));
    const std::size_t whole = lf == nullptr ? 0 : std::size_t(lf - piece.data()) + 1;
    ScanLines(state, piece.substr(0, whole));
    state.carried.assign(piece.substr(whole));
}

Result<std::vector<SearchRow>> ComplexSearchInPieces::Finish() {
    State& state = *state_;
    ScanLines(state, state.carried);
    state.carried.clear();
    if (state.finished) {
        return Refusal(kEmptyQuery);
    }
    state.finished = true;
    // The count says which lines of its note are tested, so the search cannot go past it.
    if (const auto& unreadable = state.kinds[std::size_t(RecordKind::Note)].unreadableCount) {
        return Failure(NotAnIntegerMessage(unreadable->second));
    }
    std::vector<SearchRow> rows;
    if (state.holding.empty()) {
        return rows;
    }
    const auto lineOf = [&](const KindTags::Tag& tag, std::size_t slot) {
        return std::string_view(state.kept.data() + tag.start[slot], tag.length[slot]);
    };
    for (const OpenTag& open : state.open) {
        const RecordKind kind = open.kind;
        const std::vector<KindTags::Tag>& tags = state.kinds[std::size_t(kind)].tags;
        const std::vector<std::optional<long long>>& counts = state.kinds[std::size_t(kind)].counts;
        const KindBlocks blocks = BlocksOf(
            kind, tags.size(), state.lines, state.holding,
            [&](std::size_t i) { return std::size_t(tags[i].line); },
            [&](std::size_t i) { return counts[i]; });
        std::vector<SearchRow> kindRows = KindRows(
            kind, blocks,
            [&](std::uint32_t i) {
                return NumberLine{lineOf(tags[i], 0), tags[i].numberHash};
            },
            [](std::uint32_t) { return true; },
            [&](std::uint32_t i) {
                return NameText(kind, lineOf(tags[i], 1), lineOf(tags[i], 2));
            });
        rows.insert(rows.end(), std::make_move_iterator(kindRows.begin()),
                    std::make_move_iterator(kindRows.end()));
    }
    return rows;
}

std::size_t ComplexSearchInPieces::LineCount() const {
    return state_->lines;
}

Result<std::vector<SearchRow>> RunComplexSearchInBytes(std::string_view bytes,
                                                       std::string_view query,
                                                       const std::vector<RecordKind>& kinds) {
    ComplexSearchInPieces search(query, kinds);
    search.Add(bytes);
    return search.Finish();
}

}  // namespace plendra
