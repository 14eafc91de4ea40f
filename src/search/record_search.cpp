#include "search/record_search.h"

#include "search/scan_instructions.h"
#include "search/search_rows.h"
#include "storage/integer_text.h"

#include <string.h>

#include <algorithm>
#include <cstdint>
#include <memory>

namespace plendra {

using namespace search_rows;

namespace {

// "Контакт", "Заметка", "Календарь", "Ссылка", "Задача" in Windows-1251, by RecordKind.
const std::array<std::string, 5> kKindWords = {
    "\xCA\xEE\xED\xF2\xE0\xEA\xF2", "\xC7\xE0\xEC\xE5\xF2\xEA\xE0",
    "\xCA\xE0\xEB\xE5\xED\xE4\xE0\xF0\xFC", "\xD1\xF1\xFB\xEB\xEA\xE0", "\xC7\xE0\xE4\xE0\xF7\xE0"};

// Where query starts in the bytes from at to end, at or after at; nullptr when nowhere. The
// first two and the last bytes of the query are compared many places at a time (in Russian text
// the first and last alone agree often), the rest only where all three agree.
#if defined(PLENDRA_SCAN_AVX2)
// FindQuery for a query of three bytes or more, thirty-two places at a time, as long as the
// bytes last; at is left where it stopped when it found nothing.
__attribute__((target("avx2"))) const char* FindQueryAvx2(const char*& at, const char* end,
                                                          std::string_view query) {
    const std::size_t n = query.size();
    const __m256i first = _mm256_set1_epi8(query[0]);
    const __m256i second = _mm256_set1_epi8(query[1]);
    const __m256i last = _mm256_set1_epi8(query[n - 1]);
    for (; std::size_t(end - at) >= n + 31; at += 32) {
        const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
        const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 1));
        const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + n - 1));
        const __m256i all = _mm256_and_si256(
            _mm256_and_si256(_mm256_cmpeq_epi8(a, first), _mm256_cmpeq_epi8(b, second)),
            _mm256_cmpeq_epi8(c, last));
        for (auto both = std::uint32_t(_mm256_movemask_epi8(all)); both != 0; both &= both - 1) {
            const char* candidate = at + __builtin_ctz(both);
            if (::memcmp(candidate + 2, query.data() + 2, n - 3) == 0) {
                return candidate;
            }
        }
    }
    return nullptr;
}
#endif

const char* FindQuery(const char* at, const char* end, std::string_view query) {
    const std::size_t n = query.size();
    if (std::size_t(end - at) < n) {
        return nullptr;
    }
    if (n >= 3) {
#if defined(PLENDRA_SCAN_AVX2)
        static const bool kAvx2 = __builtin_cpu_supports("avx2");
        if (kAvx2) {
            if (const char* found = FindQueryAvx2(at, end, query)) {
                return found;
            }
        }
#endif
#if defined(__SSE2__)
        const __m128i first = _mm_set1_epi8(query[0]);
        const __m128i second = _mm_set1_epi8(query[1]);
        const __m128i last = _mm_set1_epi8(query[n - 1]);
        for (; std::size_t(end - at) >= n + 15; at += 16) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 1));
            const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + n - 1));
            const __m128i all =
                _mm_and_si128(_mm_and_si128(_mm_cmpeq_epi8(a, first), _mm_cmpeq_epi8(b, second)),
                              _mm_cmpeq_epi8(c, last));
            for (auto both = unsigned(_mm_movemask_epi8(all)); both != 0; both &= both - 1) {
                const char* candidate = at + __builtin_ctz(both);
                if (::memcmp(candidate + 2, query.data() + 2, n - 3) == 0) {
                    return candidate;
                }
            }
        }
#endif
    }
    const void* found = ::memmem(at, std::size_t(end - at), query.data(), n);
    return static_cast<const char*>(found);
}

// ---- A database text held as lines.

// What the rows take from a block, copied as the search passes the block: its number line and
// the text that names its record.
struct BlockReads {
    std::uint32_t place;  // among the kind's tag lines
    std::uint64_t numberHash;
    std::string number;
    std::string name;
};

// One wanted kind during the search: its tag lines, the notes' counts, and the lines read of the
// blocks that seemed to hold the query, by place.
struct KindScan {
    RecordKind kind;
    std::shared_ptr<const TagIndex::KindTags> tags;
    std::vector<std::optional<long long>> counts;  // a note's count line as a number
    std::size_t counted = 0;                       // the notes whose count has been read
    std::size_t last = 0;  // the tag line at or before the last find, plus one; 0 for none
    std::vector<BlockReads> reads;
};

BlockReads ReadBlock(const DatabaseText& text, RecordKind kind, std::uint32_t place,
                     std::size_t tag) {
    const TextLines lines = text.Lines();
    const std::string_view number = lines[tag + kNumberOffset];
    return {place, NumberHash(number), std::string(number),
            NameText(kind, lines[tag + kNamingOffset[std::size_t(kind)]],
                     kind == RecordKind::Contact
                         ? std::string_view(lines[tag + kContactFirstNameOffset])
                         : std::string_view())};
}

// What a find in line tells the scan: the block of the kind whose tag line is the last one
// before line, when it is whole and holds line between its tags, has its lines read now, while
// they are near the lines just searched. Such blocks are what the rows are made of; any other
// block that the rows need (one among blocks that overlap, one sharing a found number) is read
// afterwards.
void NoteFind(const DatabaseText& text, KindScan& scan, std::size_t line) {
    const TagIndex::TagLines& tagLines = scan.tags->lines;
    std::size_t next = scan.last;
    while (next < tagLines.size() && tagLines[next] < line) {
        ++next;
    }
    scan.last = next;
    if (next == 0) {
        return;
    }
    const auto place = std::uint32_t(next - 1);
    if (!scan.reads.empty() && scan.reads.back().place == place) {
        return;
    }
    const std::size_t tag = tagLines[place];
    const std::optional<std::size_t> length = WholeLength(scan.kind, tag, text.Size(), [&] {
        return TryParseInteger(text.Lines()[tag + kNoteCountOffset]);
    });
    if (length && line <= tag + *length - 2) {
        scan.reads.push_back(ReadBlock(text, scan.kind, place, tag));
    }
}

// The lines of the text that hold query, ascending, each once, with what the scans note on the
// way: every note's count, read while its bytes are at hand, and the blocks of each find.
std::vector<std::size_t> HoldingLines(const DatabaseText& text, std::string_view query,
                                      std::vector<KindScan>& scans) {
    std::vector<std::size_t> holding;
    const TextLines lines = text.Lines();
    const auto readCounts = [&](std::size_t stop) {
        for (KindScan& scan : scans) {
            if (scan.kind != RecordKind::Note) {
                continue;
            }
            const TagIndex::TagLines& notes = scan.tags->lines;
            for (; scan.counted < notes.size() && notes[scan.counted] + kNoteCountOffset < stop;
                 ++scan.counted) {
                scan.counts[scan.counted] =
                    TryParseInteger(lines[notes[scan.counted] + kNoteCountOffset]);
            }
        }
    };
    const auto found = [&](std::size_t line) {
        holding.push_back(line);
        for (KindScan& scan : scans) {
            NoteFind(text, scan, line);
        }
    };
    if (HoldsLineEnd(query)) {
        // Only a line written with a line end in it can hold such a query.
        for (std::size_t i = 0; i < lines.size(); ++i) {
            if (lines[i].find(query) != std::string_view::npos) {
                found(i);
            }
        }
        readCounts(lines.size());
        return holding;
    }
    // Lines that lie together with a line end after each are searched in one go: what holds no
    // line end, found there, lies inside one line. A long run (a whole text as read) comes a
    // part at a time, so that the lines of the finds and the notes' counts are read while that
    // part is still in the caches.
    constexpr std::size_t kRunLines = 4096;
    text.ForEachRun(
        [&](std::size_t first, std::size_t count, std::string_view run, bool) {
            const char* const end = run.data() + run.size();
            const std::size_t stop = first + count;
            std::size_t line = first;
            const char* at = run.data();
            while (const char* place = FindQuery(at, end, query)) {
                // The last line of the run that starts at or before the find, galloping from
                // the line searched from: finds are few and far apart.
                std::size_t step = 1;
                while (line + step < stop && lines[line + step].data() <= place) {
                    line += step;
                    step *= 2;
                }
                while (step > 1) {
                    step /= 2;
                    if (line + step < stop && lines[line + step].data() <= place) {
                        line += step;
                    }
                }
                found(line);
                if (++line == stop) {
                    break;
                }
                at = lines[line].data();
            }
            readCounts(stop);
        },
        kRunLines);
    return holding;
}

// The conversion error of the first note whose count line is no number: the count says which
// of its lines are tested, so the search cannot go past it.
std::optional<Error> UnreadableCount(const DatabaseText& text, const KindScan& scan) {
    if (scan.kind != RecordKind::Note) {
        return std::nullopt;
    }
    const TagIndex::TagLines& notes = scan.tags->lines;
    for (std::size_t i = 0; i < notes.size(); ++i) {
        const std::size_t countLine = notes[i] + kNoteCountOffset;
        if (countLine < text.Size() && !scan.counts[i]) {
            return Failure(NotAnIntegerMessage(text.Lines()[countLine]));
        }
    }
    return std::nullopt;
}

// The record numbers of the found blocks of a kind, as the text's tag lines keep them: a block
// whose kept number is none of these cannot have one of their number lines, as equal lines give
// equal numbers. Kept as 32-bit keys, so that the table stays in the nearest caches while every
// block is asked about; a key shared by chance only lets a block through to the exact test.
class KeptNumberFilter {
  public:
    KeptNumberFilter(const std::vector<std::optional<long long>>& numbers,
                     const std::vector<std::uint32_t>& found) {
        std::size_t capacity = 16;
        while (capacity < 2 * found.size()) {
            capacity *= 2;
        }
        keys_.assign(capacity, 0);
        mask_ = capacity - 1;
        for (const std::uint32_t i : found) {
            const std::uint32_t key = KeyOf(numbers[i]);
            std::size_t at = SlotOf(key);
            for (; keys_[at] != 0 && keys_[at] != key; at = (at + 1) & mask_) {
            }
            keys_[at] = key;
        }
    }

    bool MayHold(const std::optional<long long>& number) const {
        const std::uint32_t key = KeyOf(number);
        for (std::size_t at = SlotOf(key); keys_[at] != 0; at = (at + 1) & mask_) {
            if (keys_[at] == key) {
                return true;
            }
        }
        return false;
    }

  private:
    // Never 0, which marks an empty slot; a block without a number has a key of its own.
    static std::uint32_t KeyOf(const std::optional<long long>& number) {
        if (!number) {
            return 1;
        }
        const std::uint64_t mixed = std::uint64_t(*number) * 0x9E3779B97F4A7C15ull;
        return std::uint32_t(mixed >> 32) | 2u;
    }

    // The low bits of a key mark it as a number or none.
    std::size_t SlotOf(std::uint32_t key) const { return std::size_t(key >> 2) & mask_; }

    std::vector<std::uint32_t> keys_;
    std::size_t mask_ = 0;
};

// The copies of a kind's blocks, looked up by place, mostly in ascending order; a block not
// copied during the scan is read from the text when asked for.
class ReadBlocks {
  public:
    ReadBlocks(const DatabaseText& text, KindScan& scan) : text_(text), scan_(scan) {}

    NumberLine NumberOf(std::uint32_t place) {
        if (BlockReads* reads = Copied(place)) {
            return {reads->number, reads->numberHash};
        }
        return NumberLineOf(text_.Lines()[TagLine(place) + kNumberOffset]);
    }

    // Asked for once per block.
    std::string NameOf(std::uint32_t place) {
        if (BlockReads* reads = Copied(place)) {
            return std::move(reads->name);
        }
        const TextLines lines = text_.Lines();
        const std::size_t tag = TagLine(place);
        return NameText(scan_.kind, lines[tag + kNamingOffset[std::size_t(scan_.kind)]],
                        scan_.kind == RecordKind::Contact
                            ? std::string_view(lines[tag + kContactFirstNameOffset])
                            : std::string_view());
    }

  private:
    std::size_t TagLine(std::uint32_t place) const { return scan_.tags->lines[place]; }

    BlockReads* Copied(std::uint32_t place) {
        std::vector<BlockReads>& reads = scan_.reads;
        if (next_ > 0 && (next_ > reads.size() || reads[next_ - 1].place > place)) {
            next_ = 0;  // asked for an earlier block: from the top again
        }
        while (next_ < reads.size() && reads[next_].place < place) {
            ++next_;
        }
        return next_ < reads.size() && reads[next_].place == place ? &reads[next_] : nullptr;
    }

    const DatabaseText& text_;
    KindScan& scan_;
    std::size_t next_ = 0;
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
    std::vector<KindScan> scans;
    for (const RecordKind kind : kRecordKinds) {
        if (Wanted(kinds, kind)) {
            KindScan& scan = scans.emplace_back();
            scan.kind = kind;
            scan.tags = text.Tags(std::size_t(kind));
            if (kind == RecordKind::Note) {
                scan.counts.resize(scan.tags->lines.size());
            }
        }
    }
    std::vector<SearchRow> rows;
    const std::vector<std::size_t> holding = HoldingLines(text, query, scans);
    for (const KindScan& scan : scans) {
        if (std::optional<Error> unreadable = UnreadableCount(text, scan)) {
            return *std::move(unreadable);
        }
    }
    if (holding.empty()) {
        return rows;
    }
    for (KindScan& scan : scans) {
        const TagIndex::TagLines& tagLines = scan.tags->lines;
        const KindBlocks blocks = BlocksOf(
            scan.kind, tagLines.size(), text.Size(), holding,
            [&](std::size_t i) { return std::size_t(tagLines[i]); },
            [&](std::size_t i) { return scan.counts[i]; });
        const KeptNumberFilter filter(scan.tags->numbers, blocks.holding);
        ReadBlocks read(text, scan);
        std::vector<SearchRow> kindRows = KindRows(
            scan.kind, blocks, [&](std::uint32_t i) { return read.NumberOf(i); },
            [&](std::uint32_t i) { return filter.MayHold(scan.tags->numbers[i]); },
            [&](std::uint32_t i) { return read.NameOf(i); });
        rows.insert(rows.end(), std::make_move_iterator(kindRows.begin()),
                    std::make_move_iterator(kindRows.end()));
    }
    return rows;
}

}  // namespace plendra
