#include "search/complex_search.h"

#include "storage/integer_text.h"

#include <string.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define PLENDRA_SCAN_AVX2 1
#endif

#include <algorithm>

namespace plendra {
namespace {

// "Контакт", "Заметка", "Календарь", "Ссылка", "Задача" in Windows-1251, by RecordKind.
const std::array<std::string, 5> kKindWords = {
    "\xCA\xEE\xED\xF2\xE0\xEA\xF2", "\xC7\xE0\xEC\xE5\xF2\xEA\xE0",
    "\xCA\xE0\xEB\xE5\xED\xE4\xE0\xF0\xFC", "\xD1\xF1\xFB\xEB\xEA\xE0", "\xC7\xE0\xE4\xE0\xF7\xE0"};

constexpr const char* kEmptyQuery = "Задан пустой поисковый запрос!";

// Offsets from the tag line: the number line, a note's count of body lines, and the lines that
// name a record in the second column (a contact's surname and first name, a note's title, an
// entry's text, a link's name, a task's comment).
constexpr std::size_t kNumberOffset = 1;
constexpr std::size_t kNoteCountOffset = 2;
// Tag, number, count, title and closing tag of a note; its body lines come on top.
constexpr std::size_t kNoteFrameLines = 5;
constexpr std::array<std::size_t, 5> kNamingOffset = {3, 3, 7, 2, 3};
constexpr std::size_t kContactFirstNameOffset = 4;

bool IsLineEnd(char c) {
    return c == '\r' || c == '\n';
}

bool HoldsLineEnd(std::string_view query) {
    return query.find_first_of("\r\n") != std::string_view::npos;
}

// Where query starts in the bytes from at to end, at or after at; nullptr when nowhere. The
// first and last bytes of the query are compared sixteen places at a time, the rest only where
// both agree.
const char* FindQuery(const char* at, const char* end, std::string_view query) {
    const std::size_t n = query.size();
    if (std::size_t(end - at) < n) {
        return nullptr;
    }
#if defined(__SSE2__)
    const __m128i first = _mm_set1_epi8(query.front());
    const __m128i last = _mm_set1_epi8(query.back());
    for (; std::size_t(end - at) >= n + 15; at += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + n - 1));
        for (unsigned both = unsigned(_mm_movemask_epi8(
                 _mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(b, last))));
             both != 0; both &= both - 1) {
            const char* candidate = at + __builtin_ctz(both);
            if (n <= 2 || ::memcmp(candidate + 1, query.data() + 1, n - 2) == 0) {
                return candidate;
            }
        }
    }
#endif
    const void* found = ::memmem(at, std::size_t(end - at), query.data(), n);
    return static_cast<const char*>(found);
}

// A tag line of a kind: its line, and its number line and (for a note) count line when the text
// has them.
struct TagLine {
    std::size_t line;
    std::string_view number;
    // A note's count of body lines, read with the number: none when it is no number.
    std::optional<long long> count;
    // Of the number, taken with it: the pass that names the found records compares hashes and
    // reads only the numbers whose hash agrees, as a text larger than the caches has long left
    // them by then.
    std::uint64_t numberHash = 0;
};

std::uint64_t NumberHash(std::string_view number) {
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : number) {
        hash = (hash ^ std::uint8_t(c)) * 1099511628211ull;
    }
    return hash ^ (hash >> 29);
}

// A whole block of a kind: which of the kind's tag lines opens it, and its number line.
struct WholeBlock {
    std::size_t tag;
    std::string_view number;
    std::uint64_t numberHash;
};

// The found numbers of a kind in order of first finding, each once, with an open-addressed
// table from a number to its place in that order.
class FoundNumbers {
  public:
    explicit FoundNumbers(const std::vector<WholeBlock>& candidates) {
        std::size_t capacity = 16;
        while (capacity < 2 * candidates.size()) {
            capacity *= 2;
        }
        slots_.assign(capacity, 0);
        mask_ = capacity - 1;
        for (const WholeBlock& candidate : candidates) {
            std::uint32_t& slot = Slot(candidate.number, candidate.numberHash);
            if (slot == 0) {
                numbers_.push_back(candidate.number);
                hashes_.push_back(candidate.numberHash);
                slot = std::uint32_t(numbers_.size());
            }
        }
    }

    const std::vector<std::string_view>& Numbers() const { return numbers_; }

    // The place of number in the order of finding, if it was found.
    std::optional<std::size_t> PlaceOf(std::string_view number, std::uint64_t hash) {
        const std::uint32_t slot = Slot(number, hash);
        return slot == 0 ? std::nullopt : std::optional<std::size_t>(slot - 1);
    }

  private:
    // The slot that holds number, or the empty slot where it would go.
    std::uint32_t& Slot(std::string_view number, std::uint64_t hash) {
        for (std::size_t i = std::size_t(hash) & mask_;; i = (i + 1) & mask_) {
            if (slots_[i] == 0 ||
                (hashes_[slots_[i] - 1] == hash && numbers_[slots_[i] - 1] == number)) {
                return slots_[i];
            }
        }
    }

    std::vector<std::string_view> numbers_;
    std::vector<std::uint64_t> hashes_;
    std::vector<std::uint32_t> slots_;
    std::size_t mask_ = 0;
};

// The rows of one kind, from its tag lines (ascending), the count of lines of the text and the
// lines that hold the query (ascending, each once). readLine(i, offset) is the line offset lines
// after the kind's i-th tag line; it is asked only for lines of whole blocks.
template <class ReadLine>
std::vector<SearchRow> SearchKind(RecordKind kind, const std::vector<TagLine>& tagLines,
                                  std::size_t lineCount, const std::vector<std::size_t>& holding,
                                  const ReadLine& readLine) {
    std::vector<WholeBlock> blocks;
    blocks.reserve(tagLines.size());
    std::vector<WholeBlock> candidates;
    const std::size_t fixedLength = TagsOf(kind).fixedLength;
    auto hit = holding.begin();
    for (std::size_t i = 0; i < tagLines.size(); ++i) {
        const TagLine& tag = tagLines[i];
        std::size_t length = fixedLength;
        if (kind == RecordKind::Note) {
            if (tag.line + kNoteCountOffset >= lineCount) {
                continue;
            }
            const std::optional<long long>& count = tag.count;
            if (!count || *count < 0 || std::size_t(*count) > lineCount) {
                continue;
            }
            length = kNoteFrameLines + std::size_t(*count);
        }
        if (tag.line + length > lineCount) {
            continue;  // runs past the end of the text: not whole
        }
        blocks.push_back({i, tag.number, tag.numberHash});
        // The tested lines run from the number line to the line before the closing tag; the tag
        // lines only grow, so the first holding line at or after the number line does too.
        hit = std::lower_bound(hit, holding.end(), tag.line + 1);
        if (hit != holding.end() && *hit <= tag.line + length - 2) {
            candidates.push_back(blocks.back());
        }
    }
    if (candidates.empty()) {
        return {};
    }
    FoundNumbers found(candidates);
    std::vector<SearchRow> rows;
    rows.reserve(found.Numbers().size());
    for (const std::string_view number : found.Numbers()) {
        rows.push_back({kind, {}, std::string(number)});
    }
    // Every whole block of a found number names the record, the ones that do not hold the query
    // too, in the order of the text.
    const std::size_t naming = kNamingOffset[std::size_t(kind)];
    for (const WholeBlock& block : blocks) {
        const std::optional<std::size_t> row = found.PlaceOf(block.number, block.numberHash);
        if (!row) {
            continue;
        }
        std::string text(readLine(block.tag, naming));
        if (kind == RecordKind::Contact) {
            text += ' ';
            text += readLine(block.tag, kContactFirstNameOffset);
        }
        rows[*row].texts.push_back(std::move(text));
    }
    return rows;
}

template <class ReadLine>
std::vector<SearchRow> SearchKinds(
    const std::vector<RecordKind>& kinds, std::size_t lineCount,
    const std::vector<std::size_t>& holding,
    const std::array<std::vector<TagLine>, kRecordKinds.size()>& tagLines,
    const ReadLine& readLine) {
    std::vector<SearchRow> rows;
    if (holding.empty()) {
        return rows;
    }
    for (const RecordKind kind : kRecordKinds) {
        if (std::find(kinds.begin(), kinds.end(), kind) == kinds.end()) {
            continue;
        }
        std::vector<SearchRow> kindRows = SearchKind(
            kind, tagLines[std::size_t(kind)], lineCount, holding,
            [&](std::size_t tag, std::size_t offset) { return readLine(kind, tag, offset); });
        rows.insert(rows.end(), std::make_move_iterator(kindRows.begin()),
                    std::make_move_iterator(kindRows.end()));
    }
    return rows;
}

// ---- A database text held as lines.

// The lines of the text that hold query, ascending. Lines whose bytes follow one another in
// memory (with nothing or only a line end between them) are searched in one go, in runs of up to
// kRunLines; a find that does not lie inside one line of the run is passed over.
// A line the search reads for a tag line: where it goes.
struct WantedLine {
    std::size_t line;
    TagLine* tag;
    bool count;  // the note's count line, else the number line
};

void Take(const WantedLine& want, std::string_view line) {
    if (want.count) {
        want.tag->count = TryParseInteger(line);
    } else {
        want.tag->number = line;
        want.tag->numberHash = NumberHash(line);
    }
}

// The lines of the text that hold query, ascending; on the way, every wanted line (ascending)
// is read into its place.
std::vector<std::size_t> HoldingLines(const DatabaseText& text, std::string_view query,
                                      const std::vector<WantedLine>& wanted) {
    std::vector<std::size_t> holding;
    const std::size_t count = text.Size();
    auto want = wanted.begin();
    if (HoldsLineEnd(query)) {
        // Only a line written with a line end in it can hold such a query.
        for (std::size_t i = 0; i < count; ++i) {
            const std::string_view line = text.Line(i);
            for (; want != wanted.end() && want->line == i; ++want) {
                Take(*want, line);
            }
            if (line.find(query) != std::string_view::npos) {
                holding.push_back(i);
            }
        }
        return holding;
    }
    constexpr std::size_t kRunLines = 4096;
    std::vector<std::string_view> run;
    run.reserve(kRunLines);
    std::size_t runFirst = 0;
    const auto searchRun = [&] {
        if (run.empty()) {
            return;
        }
        const char* const begin = run.front().data();
        const char* const end = run.back().data() + run.back().size();
        std::size_t line = 0;
        const char* at = begin;
        while (const char* found = FindQuery(at, end, query)) {
            // The last line of the run that starts at or before the find.
            while (line + 1 < run.size() && run[line + 1].data() <= found) {
                ++line;
            }
            const std::string_view inLine = run[line];
            if (found >= inLine.data() && found + query.size() <= inLine.data() + inLine.size()) {
                holding.push_back(runFirst + line);
                if (++line == run.size()) {
                    break;
                }
                at = run[line].data();
            } else {
                at = found + 1;
            }
        }
        // The wanted lines of the run, now that its bytes have just been read.
        for (; want != wanted.end() && want->line < runFirst + run.size(); ++want) {
            Take(*want, run[want->line - runFirst]);
        }
        run.clear();
    };
    for (std::size_t i = 0; i < count; ++i) {
        const std::string_view line = text.Line(i);
        bool follows = false;
        if (!run.empty()) {
            const auto previousEnd =
                reinterpret_cast<std::uintptr_t>(run.back().data()) + run.back().size();
            const auto start = reinterpret_cast<std::uintptr_t>(line.data());
            // Two bytes or fewer between them: the text says whether they are a line end of the
            // bytes as read (and so safe to read).
            follows = start == previousEnd || (start > previousEnd && start - previousEnd <= 2 &&
                                               text.FollowsWithLineEnd(i));
        }
        if (!follows || run.size() == kRunLines) {
            searchRun();
            runFirst = i;
        }
        run.push_back(line);
    }
    searchRun();
    return holding;
}

// ---- A text given as the bytes of a file: lines end at CR LF, a lone CR or a lone LF, and a
// last line without a line end counts when it is not empty (as DatabaseText::FromBytes splits).

// The line after the one starting at or running through at.
const char* NextLineStart(const char* at, const char* end) {
    while (at < end && !IsLineEnd(*at)) {
        ++at;
    }
    if (at < end) {
        at += (*at == '\r' && at + 1 < end && at[1] == '\n') ? 2 : 1;
    }
    return at;
}

std::string_view LineAt(const char* at, const char* end) {
    const char* stop = at;
    while (stop < end && !IsLineEnd(*stop)) {
        ++stop;
    }
    return {at, std::size_t(stop - at)};
}

struct ScannedBytes {
    // By RecordKind: the tag lines of each wanted kind and where they start.
    std::array<std::vector<TagLine>, kRecordKinds.size()> tagLines;
    std::array<std::vector<const char*>, kRecordKinds.size()> tagStarts;
    std::vector<std::size_t> holding;
    std::size_t lineCount = 0;
};

// One pass over the bytes: every line end, every line that equals a wanted kind's opening tag
// and every line that holds query (none when query is empty).
class ByteScan {
  public:
    ByteScan(std::string_view bytes, std::string_view query,
             const std::array<bool, kRecordKinds.size()>& wanted)
        : begin_(bytes.data()), end_(bytes.data() + bytes.size()), query_(query) {
        for (const RecordKind kind : kRecordKinds) {
            if (wanted[std::size_t(kind)]) {
                tags_.push_back({kind, TagsOf(kind).open});
                // Room for a block every 128 bytes: more than a database of records has, and
                // memory that is reserved but never written costs nothing, where regrowing
                // copies the tags and touches fresh memory again.
                result_.tagLines[std::size_t(kind)].reserve(bytes.size() / 128);
                result_.tagStarts[std::size_t(kind)].reserve(bytes.size() / 128);
            }
        }
    }

    ScannedBytes Run() {
        const char* at = begin_;
        std::size_t line = 0;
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
        result_.lineCount = line + (begin_ < end_ && !IsLineEnd(end_[-1]) ? 1 : 0);
        return std::move(result_);
    }

  private:
    struct Tag {
        RecordKind kind;
        std::string_view line;
    };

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
                for (auto both = std::uint32_t(_mm256_movemask_epi8(_mm256_and_si256(
                         _mm256_cmpeq_epi8(a, first), _mm256_cmpeq_epi8(b, last))));
                     both != 0; both &= both - 1) {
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
        if (result_.holding.empty() || result_.holding.back() != line) {
            result_.holding.push_back(line);
        }
    }

    void AddTag(const char* at, std::size_t line) {
        const std::size_t left = std::size_t(end_ - at);
        if (left < 2) {
            return;
        }
        for (const Tag& tag : tags_) {
            // The opening tags differ in their second or third byte.
            if (tag.line[1] != at[1] || (left > 2 && tag.line[2] != at[2])) {
                continue;
            }
            const std::size_t n = tag.line.size();
            if (left >= n && ::memcmp(at, tag.line.data(), n) == 0 &&
                (left == n || IsLineEnd(at[n]))) {
                // The number and count lines are read now, while their bytes are at hand.
                const char* const numberAt = NextLineStart(at, end_);
                const std::string_view number = LineAt(numberAt, end_);
                result_.tagLines[std::size_t(tag.kind)].push_back(
                    {line, number,
                     tag.kind == RecordKind::Note
                         ? TryParseInteger(LineAt(NextLineStart(numberAt, end_), end_))
                         : std::nullopt,
                     NumberHash(number)});
                result_.tagStarts[std::size_t(tag.kind)].push_back(at);
                return;
            }
        }
    }

    const char* begin_;
    const char* end_;
    std::string_view query_;
    std::vector<Tag> tags_;
    ScannedBytes result_;
};

}  // namespace

const std::string& SearchKindWord(RecordKind kind) {
    return kKindWords.at(std::size_t(kind));
}

std::optional<RecordKind> SearchKindOfWord(std::string_view word) {
    for (const RecordKind kind : kRecordKinds) {
        if (SearchKindWord(kind) == word) {
            return kind;
        }
    }
    return std::nullopt;
}

Result<std::vector<SearchRow>> RunComplexSearch(const DatabaseText& text, std::string_view query,
                                                const std::vector<RecordKind>& kinds) {
    if (query.empty()) {
        return Refusal(kEmptyQuery);
    }
    std::vector<std::pair<RecordKind, std::size_t>> order;  // the tag lines from the top
    ForEachRecordOf(text, kinds, [&](RecordKind kind, std::size_t tagLine) {
        order.push_back({kind, tagLine});
    });
    std::array<std::vector<TagLine>, kRecordKinds.size()> tagLines;
    {
        std::array<std::size_t, kRecordKinds.size()> counts{};
        for (const auto& [kind, tagLine] : order) {
            ++counts[std::size_t(kind)];
        }
        for (std::size_t kind = 0; kind < counts.size(); ++kind) {
            tagLines[kind].reserve(counts[kind]);
        }
        for (const auto& [kind, tagLine] : order) {
            tagLines[std::size_t(kind)].push_back({tagLine, {}, std::nullopt});
        }
    }
    // The number and count lines are read as the search passes them, from the top.
    std::vector<WantedLine> wanted;
    wanted.reserve(order.size() + tagLines[std::size_t(RecordKind::Note)].size());
    std::array<std::size_t, kRecordKinds.size()> next{};
    for (const auto& [kind, tagLine] : order) {
        TagLine& tag = tagLines[std::size_t(kind)][next[std::size_t(kind)]++];
        wanted.push_back({tag.line + kNumberOffset, &tag, false});
        if (kind == RecordKind::Note) {
            wanted.push_back({tag.line + kNoteCountOffset, &tag, true});
        }
    }
    // Out of order only where a tag line follows a note's tag line at once.
    const auto byLine = [](const WantedLine& a, const WantedLine& b) { return a.line < b.line; };
    if (!std::is_sorted(wanted.begin(), wanted.end(), byLine)) {
        std::stable_sort(wanted.begin(), wanted.end(), byLine);
    }
    const std::vector<std::size_t> holding = HoldingLines(text, query, wanted);
    return SearchKinds(
        kinds, text.Size(), holding, tagLines,
        [&](RecordKind kind, std::size_t tag, std::size_t offset) {
            return std::string_view(text.Line(tagLines[std::size_t(kind)][tag].line + offset));
        });
}

Result<std::vector<SearchRow>> RunComplexSearchInBytes(std::string_view bytes,
                                                       std::string_view query,
                                                       const std::vector<RecordKind>& kinds) {
    if (query.empty()) {
        return Refusal(kEmptyQuery);
    }
    if (HoldsLineEnd(query)) {
        return std::vector<SearchRow>();  // no line of such a text holds a line end
    }
    std::array<bool, kRecordKinds.size()> wanted{};
    for (const RecordKind kind : kinds) {
        wanted[std::size_t(kind)] = true;
    }
    const ScannedBytes scanned = ByteScan(bytes, query, wanted).Run();
    const char* const end = bytes.data() + bytes.size();
    return SearchKinds(kinds, scanned.lineCount, scanned.holding, scanned.tagLines,
                       [&](RecordKind kind, std::size_t tag, std::size_t offset) {
                           const char* at = scanned.tagStarts[std::size_t(kind)][tag];
                           for (std::size_t i = 0; i < offset; ++i) {
                               at = NextLineStart(at, end);
                           }
                           return LineAt(at, end);
                       });
}

}  // namespace plendra
