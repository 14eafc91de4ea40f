#include "storage/database_text.h"

#include "storage/integer_text.h"
#include "storage/memory_pages.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace plendra {

namespace {

constexpr std::uint64_t kMostTextBytes = std::numeric_limits<std::uint32_t>::max();

std::ptrdiff_t Offset(std::size_t index) {
    return std::ptrdiff_t(index);
}

std::size_t CountLineFeeds(const char* at, const char* end) {
    std::size_t count = 0;
#if defined(__SSE2__)
    const __m128i lf = _mm_set1_epi8('\n');
    for (; end - at >= 16; at += 16) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        // About one line end in sixteen bytes: clearing the bits one by one is cheapest.
        for (unsigned ends = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, lf))); ends != 0;
             ends &= ends - 1) {
            ++count;
        }
    }
#endif
    return count + std::size_t(std::count(at, end, '\n'));
}

// Writes line and, when end is 2, CR LF after it; returns where the next line goes.
char* AppendLine(char* to, std::string_view line, std::size_t end) {
    std::memcpy(to, line.data(), line.size());
    to += line.size();
    if (end == 2) {
        to[0] = '\r';
        to[1] = '\n';
    }
    return to + end;
}

// Runs an update of the kept tag lines for an edit of the text; when it cannot finish (no
// memory), the tag lines are dropped, to be found again by the next reader.
template <typename Update>
void KeepTags(TagIndex& tags, Update update) noexcept {
    try {
        update();
    } catch (...) {
        tags.Drop();
    }
}

// Whether a line of length bytes from line may be a record's opening tag.
inline bool MayBeTag(const char* line, std::size_t length) {
    return length - kMinTagLength <= kMaxTagLength - kMinTagLength && *line == '<';
}

}  // namespace

void DatabaseText::Touch() {
    static std::atomic<std::uint64_t> last{0};
    revision_ = ++last;
}

plendra::Lines TextLines::Copy() const {
    plendra::Lines lines;
    lines.reserve(size());
    for (const std::string_view line : *this) {
        lines.emplace_back(line);
    }
    return lines;
}

bool operator==(const TextLines& a, const plendra::Lines& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

bool operator==(const TextLines& a, const TextLines& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

DatabaseText::DatabaseText(const plendra::Lines& lines) {
    std::uint64_t total = 0;
    for (const std::string& line : lines) {
        if (line.size() >= kInArena) {
            throw std::length_error("DatabaseText: a line of more than 2 GiB");
        }
        total += line.size();
    }
    if (total > kMostTextBytes) {
        throw std::length_error("DatabaseText: more than 4 GiB of text");
    }
    // Each line with CR LF after it, as in the file form, so that a save encodes the text in
    // runs of many lines; without them only where they would not fit the offsets.
    const std::size_t end = total + 2 * lines.size() <= kMostTextBytes ? 2 : 0;
    crLfEnds_ = end == 2;
    bytes_.resize(std::size_t(total) + end * lines.size());
    index_.reserve(lines.size());
    char* to = bytes_.data();
    for (const std::string& line : lines) {
        index_.push_back({std::uint32_t(to - bytes_.data()), std::uint32_t(line.size())});
        to = AppendLine(to, line, end);
    }
    liveBytes_ = total;
    Touch();
}

DatabaseText DatabaseText::FromBytes(std::string bytes) {
    // Every LF ends a line; lone CRs are rare enough to pay for a regrowth.
    Splitter splitter;
    splitter.index_.reserve(CountLineFeeds(bytes.data(), bytes.data() + bytes.size()) + 1);
    return splitter.Finish(std::move(bytes));
}

void DatabaseText::Splitter::Reserve(std::size_t bytes) {
    // Lines of a user database average about 14 bytes with their ends; a text of shorter ones
    // grows the index once. Pages of the index reserved and never filled are never touched.
    index_.reserve(bytes / 10 + 1);
}

void DatabaseText::Splitter::Add(std::string_view soFar) {
    // A CR at the end may be the first half of a CR LF: it waits for the next bytes.
    std::size_t end = soFar.size();
    if (end > scanned_ && soFar[end - 1] == '\r') {
        --end;
    }
    Scan(soFar, end);
}

DatabaseText DatabaseText::Splitter::Finish(std::string bytes) {
    if (bytes.size() > kMostTextBytes) {
        throw std::length_error("DatabaseText: more than 4 GiB of text");
    }
    Scan(bytes, bytes.size());
    DatabaseText text;
    text.bytes_ = std::move(bytes);
    if (start_ < text.bytes_.size()) {
        // The last line, without a line end.
        const std::size_t length = text.bytes_.size() - start_;
        if (length >= kInArena) {
            throw std::length_error("DatabaseText: a line of more than 2 GiB");
        }
        NoteTag(index_.size(), text.bytes_.data() + start_, length);
        index_.push_back({std::uint32_t(start_), std::uint32_t(length)});
        liveBytes_ += length;
    }
    text.index_ = std::move(index_);
    text.liveBytes_ = liveBytes_;
    text.crLfEnds_ = crLfEnds_;
    if (numberOf_ < kTaggedKinds) {
        tags_[numberOf_].numbers.emplace_back();  // a tag line ends the text
    }
    text.tags_.Adopt(std::move(tags_));
    *this = Splitter();
    text.Touch();
    return text;
}

void DatabaseText::Splitter::NoteTag(std::size_t line, const char* bytes, std::size_t length) {
    const std::string_view text(bytes, length);
    if (numberOf_ < kTaggedKinds) {
        tags_[numberOf_].numbers.push_back(TryParseInteger(text));
        numberOf_ = kTaggedKinds;
    }
    if (MayBeTag(bytes, length)) {
        if (const std::optional<std::size_t> kind = TaggedKindOf(text)) {
            tags_[*kind].lines.push_back(std::uint32_t(line));
            numberOf_ = *kind;
        }
    }
}

void DatabaseText::Splitter::Scan(std::string_view bytes, std::size_t end) {
    if (end <= scanned_) {
        return;
    }
    if (end > kMostTextBytes) {
        throw std::length_error("DatabaseText: more than 4 GiB of text");
    }
    const char* const begin = bytes.data();
    const char* const stop = begin + end;
    const char* const last = begin + bytes.size();
    const char* start = begin + start_;  // where the next line starts
    // The entries are written through a pointer into room made a chunk at a time (kept in
    // the processor's caches as they are written), the totals kept in locals; the index is cut
    // to what was written at the end.
    constexpr std::size_t kRoomChunk = 16384;
    Entry* to = index_.data() + index_.size();
    Entry* roomEnd = to;
    std::uint64_t live = liveBytes_;
    unsigned allCrLf = crLfEnds_ ? 1 : 0;
    const auto makeRoom = [&](std::size_t needed) {
        if (std::size_t(roomEnd - to) < needed) {
            const std::size_t written = std::size_t(to - index_.data());
            // Within the room reserved while it lasts; past it the index grows as a vector does.
            std::size_t room = written + kRoomChunk;
            if (index_.capacity() >= written + needed) {
                room = std::min(room, index_.capacity());
                // Pages of the reserved room are asked for a chunk at a time, in one call,
                // instead of one page fault each as the chunk is first written.
                char* const chunk = reinterpret_cast<char*>(index_.data() + index_.size());
                ProvidePagesForWriting(chunk, reinterpret_cast<char*>(index_.data() + room));
            }
            index_.resize(room);
            to = index_.data() + written;
            roomEnd = index_.data() + index_.size();
        }
    };
    // Every LF ends a line, and every CR but one followed by an LF. The line ending at `at`
    // ends before the CR of a CR LF. A CR's LF is looked for in all the bytes: Add keeps a CR at
    // the end back, so no CR is taken for lone that an LF follows later.
    const auto lineEnd = [&](const char* at, std::size_t crLf) {
        const std::size_t length = std::size_t(at - start) - crLf;
        if (length >= kInArena) {
            index_.resize(std::size_t(to - index_.data()));
            throw std::length_error("DatabaseText: a line of more than 2 GiB");
        }
        if (numberOf_ < kTaggedKinds || MayBeTag(start, length)) {
            NoteTag(std::size_t(to - index_.data()), start, length);
        }
        *to++ = {std::uint32_t(start - begin), std::uint32_t(length)};
        live += length;
        allCrLf &= unsigned(crLf);
        start = at + 1;
    };
    const char* at = begin + scanned_;
#if defined(__SSE2__)
    // Sixteen bytes at a time, four of them to a 64-bit mask of CRs and one of LFs: one bit
    // per line end.
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    const auto masks = [&](const char* from, std::uint64_t& crs, std::uint64_t& lfs) {
        crs = 0;
        lfs = 0;
        for (int part = 0; part < 4; ++part) {
            const __m128i chunk =
                _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 16 * part));
            crs |= std::uint64_t(unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, cr))))
                   << (16 * part);
            lfs |= std::uint64_t(unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, lf))))
                   << (16 * part);
        }
    };
    for (; stop - at >= 64; at += 64) {
        makeRoom(64);
        std::uint64_t crs = 0;
        std::uint64_t lfs = 0;
        masks(at, crs, lfs);
        const std::uint64_t lfNext =
            (lfs >> 1) | (std::uint64_t(at + 64 < last && at[64] == '\n') << 63);
        const std::uint64_t crBefore = (crs << 1) | std::uint64_t(at > begin && at[-1] == '\r');
        std::uint64_t ends = lfs | (crs & ~lfNext);
        const std::uint64_t crLfs = lfs & crBefore;
        while (ends != 0) {
            const unsigned bit = unsigned(__builtin_ctzll(ends));
            lineEnd(at + bit, std::size_t((crLfs >> bit) & 1));
            ends &= ends - 1;
        }
    }
#endif
    makeRoom(64);
    for (; at < stop; ++at) {
        if (*at == '\n') {
            lineEnd(at, std::size_t(at > begin && at[-1] == '\r'));
        } else if (*at == '\r' && !(at + 1 < last && at[1] == '\n')) {
            lineEnd(at, 0);
        }
    }
    index_.resize(std::size_t(to - index_.data()));
    liveBytes_ = live;
    crLfEnds_ = allCrLf != 0;
    start_ = std::size_t(start - begin);
    scanned_ = end;
}

DatabaseText::DatabaseText(const DatabaseText& other)
    : liveBytes_(other.liveBytes_), revision_(other.revision_) {
    // The original finds its tag lines first, so that it and all its copies share them
    // instead of each copy finding them again.
    if (!other.tags_.Built()) {
        other.tags_.Build(other);
    }
    tags_ = other.tags_;
    digests_ = other.digests_;
    // Packed as a file reads: every line with CR LF after it (without, where the offsets could
    // not hold them), runs of lines that lie together copied at once.
    const std::size_t end = other.TextBytes() <= kMostTextBytes ? 2 : 0;
    crLfEnds_ = end == 2;
    bytes_.resize(std::size_t(other.liveBytes_) + end * other.index_.size());
    index_.resize(other.index_.size());
    char* const base = bytes_.data();
    char* to = base;
    other.ForEachRun([&](std::size_t first, std::size_t count, std::string_view run, bool ended) {
        if (end == 2 && ended) {
            const char* const from = run.data();
            std::memcpy(to, from, run.size());
            for (std::size_t i = first; i < first + count; ++i) {
                const std::string_view line = other.At(other.index_[i]);
                index_[i] = {std::uint32_t(to - base + (line.data() - from)),
                             std::uint32_t(line.size())};
            }
            to += run.size();
            return;
        }
        for (std::size_t i = first; i < first + count; ++i) {
            const std::string_view line = other.At(other.index_[i]);
            index_[i] = {std::uint32_t(to - base), std::uint32_t(line.size())};
            to = AppendLine(to, line, end);
        }
    });
}

DatabaseText& DatabaseText::operator=(const DatabaseText& other) {
    if (this != &other) {
        *this = DatabaseText(other);
    }
    return *this;
}

DatabaseText::Entry DatabaseText::Store(std::string_view line) {
    if (line.size() >= kInArena) {
        throw std::length_error("DatabaseText: a line of more than 2 GiB");
    }
    // Every line with CR LF after it, so that lines stored one after another are handed to a
    // save as one run (ForEachRun).
    const std::size_t stored = line.size() + 2;
    Arena& arena = arena_;
    const std::uint64_t place = arena.used & (kBlockBytes - 1);
    if ((arena.used >> kBlockShift) >= arena.blocks.size() || stored > kBlockBytes - place) {
        const std::size_t count = (stored + kBlockBytes - 1) / kBlockBytes;
        const std::uint64_t first = arena.blocks.size();
        if ((first + count) << kBlockShift > kMostTextBytes + 1) {
            throw std::length_error("DatabaseText: more than 4 GiB of text");
        }
        arena.blocks.reserve(first + count);
        arena.allocations.reserve(arena.allocations.size() + 1);
        auto allocation = std::make_unique_for_overwrite<char[]>(count * kBlockBytes);
        for (std::size_t block = 0; block < count; ++block) {
            arena.blocks.push_back(allocation.get() + block * kBlockBytes);
        }
        arena.allocations.push_back(std::move(allocation));
        arena.used = first << kBlockShift;
    }
    char* const to = arena.blocks[arena.used >> kBlockShift] + (arena.used & (kBlockBytes - 1));
    AppendLine(to, line, 2);
    const Entry entry{std::uint32_t(arena.used), std::uint32_t(line.size()) | kInArena};
    arena.used += stored;
    return entry;
}

std::vector<DatabaseText::Entry> DatabaseText::StoreAll(const plendra::Lines& block) {
    std::vector<Entry> entries;
    entries.reserve(block.size());
    for (const std::string& line : block) {
        entries.push_back(Store(line));
    }
    return entries;
}

void DatabaseText::ForEachRun(
    const std::function<void(std::size_t, std::size_t, std::string_view, bool)>& take,
    std::size_t most) const {
    // Whether CR LF follows a line as read: always in a text that ended every line so, which is
    // then known from the index alone; a stored line always has it.
    const auto readWithCrLf = [this](std::uint64_t end) {
        return end <= bytes_.size() &&
               (crLfEnds_ || (bytes_[end - 2] == '\r' && bytes_[end - 1] == '\n'));
    };
    const std::size_t size = index_.size();
    std::size_t i = 0;
    while (i < size) {
        const Entry first = index_[i];
        const std::string_view line = At(first);
        const bool stored = (first.length & kInArena) != 0;
        // The address after the line and its CR LF; the run goes on while the next line starts
        // there.
        std::uint64_t end = std::uint64_t(first.offset) + line.size() + 2;
        if (!stored && !readWithCrLf(end)) {
            take(i, 1, line, false);
            ++i;
            continue;
        }
        const std::size_t start = i;
        if (stored) {
            // Never from one arena block into the next, which may lie elsewhere.
            const std::uint64_t block = first.offset >> kBlockShift;
            for (++i; i < size && i - start < most; ++i) {
                const Entry next = index_[i];
                if (next.offset != end || (next.length & kInArena) == 0 ||
                    (next.offset >> kBlockShift) != block) {
                    break;
                }
                end += LengthOf(next) + 2;
            }
        } else if (crLfEnds_) {
            for (++i; i < size && i - start < most; ++i) {
                const Entry next = index_[i];
                if (next.offset != end || next.length >= kInArena) {
                    break;
                }
                end += next.length + 2;
            }
            if (end > bytes_.size()) {
                // The last line read, with nothing after it, goes on its own.
                --i;
                end -= index_[i].length + 2;
            }
        } else {
            for (++i; i < size && i - start < most; ++i) {
                const Entry next = index_[i];
                if (next.offset != end || next.length >= kInArena ||
                    !readWithCrLf(end + next.length + 2)) {
                    break;
                }
                end += next.length + 2;
            }
        }
        take(start, i - start, std::string_view(line.data(), std::size_t(end - first.offset)),
             true);
    }
}

void DatabaseText::ForEachPiece(const std::function<void(std::string_view)>& take) const {
    ForEachRun([&take](std::size_t, std::size_t, std::string_view run, bool ended) {
        take(run);
        if (!ended) {
            take("\r\n");
        }
    });
}

void DatabaseText::Record(UndoStep step) {
    if (journal_) {
        journal_->steps.push_back(std::move(step));
    }
}

void DatabaseText::SetLine(std::size_t index, std::string_view text) {
    Entry& entry = index_.at(index);
    const Entry stored = Store(text);
    const std::string_view before = At(entry);
    if (journal_) {
        Record({UndoStep::Kind::Replaced, index, 1, {entry}, {}, {}, {}, 0});
    }
    liveBytes_ = liveBytes_ - LengthOf(entry) + LengthOf(stored);
    entry = stored;
    KeepTags(tags_, [&] { tags_.LineSet(*this, index, before); });
    Touch();
}

void DatabaseText::SetLines(const std::vector<std::pair<std::size_t, std::string>>& lines) {
    for (const auto& [index, line] : lines) {
        if (index >= index_.size()) {
            throw std::out_of_range("DatabaseText::SetLines past the end");
        }
    }
    if (lines.empty()) {
        return;
    }
    // Lines given from the top that neither are nor become tag lines (the usual case: fields of
    // many blocks) leave the tag lines where they are: the kept tag lines are told of them all
    // at once.
    bool plain = true;
    for (std::size_t k = 0; k < lines.size() && plain; ++k) {
        plain = (k == 0 || lines[k].first > lines[k - 1].first) && !TaggedKindOf(lines[k].second) &&
                !TaggedKindOf(At(index_[lines[k].first]));
    }
    UndoStep* step = nullptr;
    if (journal_) {
        // The step first, with room for every line, so that no line set is left without it.
        journal_->steps.push_back({UndoStep::Kind::ReplacedMany, 0, 0, {}, {}, {}, {}, 0});
        step = &journal_->steps.back();
        step->entries.reserve(lines.size());
        step->ranges.reserve(lines.size());
    }
    try {
        for (const auto& set : lines) {
            // Not a structured binding: clang 14 cannot capture one in the lambda below.
            const std::size_t index = set.first;
            const std::string& line = set.second;
            Entry& entry = index_[index];
            const Entry stored = Store(line);
            const std::string_view before = At(entry);
            if (step) {
                step->entries.push_back(entry);
                step->ranges.push_back({index, 1});
            }
            liveBytes_ = liveBytes_ - LengthOf(entry) + LengthOf(stored);
            entry = stored;
            if (!plain) {
                KeepTags(tags_, [&] { tags_.LineSet(*this, index, before); });
            }
        }
    } catch (...) {
        if (plain) {
            tags_.Drop();  // found again by the next reader
        }
        Touch();
        throw;
    }
    if (plain) {
        KeepTags(tags_, [&] {
            std::vector<std::size_t> indices;
            indices.reserve(lines.size());
            for (const auto& set : lines) {
                indices.push_back(set.first);
            }
            tags_.LinesSet(*this, indices);
        });
    }
    Touch();
}

void DatabaseText::Clear() {
    Assign(DatabaseText());
}

void DatabaseText::Assign(const plendra::Lines& lines) {
    Assign(DatabaseText(lines));
}

void DatabaseText::Assign(DatabaseText&& other) {
    if (journal_) {
        Record({UndoStep::Kind::Reassigned,
                0,
                0,
                std::move(index_),
                {},
                std::move(bytes_),
                std::move(arena_),
                liveBytes_,
                crLfEnds_});
    }
    bytes_ = std::move(other.bytes_);
    arena_ = std::move(other.arena_);
    index_ = std::move(other.index_);
    liveBytes_ = other.liveBytes_;
    crLfEnds_ = other.crLfEnds_;
    tags_ = std::move(other.tags_);
    other = DatabaseText();
    Touch();
}

void DatabaseText::Append(const plendra::Lines& block) {
    Insert(index_.size(), block);
}

void DatabaseText::Erase(std::size_t first, std::size_t count) {
    if (first > index_.size() || count > index_.size() - first) {
        throw std::out_of_range("DatabaseText::Erase past the end");
    }
    const auto begin = index_.begin() + Offset(first);
    const auto end = begin + Offset(count);
    if (journal_) {
        Record(
            {UndoStep::Kind::Erased, first, count, std::vector<Entry>(begin, end), {}, {}, {}, 0});
    }
    for (auto entry = begin; entry != end; ++entry) {
        liveBytes_ -= LengthOf(*entry);
    }
    index_.erase(begin, end);
    KeepTags(tags_, [&] { tags_.Erased(*this, first, count); });
    Touch();
}

void DatabaseText::EraseRanges(const std::vector<LineRange>& ranges) {
    std::size_t end = 0;
    std::size_t removed = 0;
    for (const LineRange& range : ranges) {
        if (range.first < end) {
            throw std::invalid_argument("DatabaseText::EraseRanges out of order");
        }
        if (range.first > index_.size() || range.count > index_.size() - range.first) {
            throw std::out_of_range("DatabaseText::EraseRanges past the end");
        }
        end = range.first + range.count;
        removed += range.count;
    }
    if (removed == 0) {
        return;
    }
    std::vector<Entry> erased;
    if (journal_) {
        erased.reserve(removed);
        for (const LineRange& range : ranges) {
            erased.insert(erased.end(), index_.begin() + Offset(range.first),
                          index_.begin() + Offset(range.first + range.count));
        }
        Record({UndoStep::Kind::ErasedRanges, 0, removed, std::move(erased), ranges, {}, {}, 0});
    }
    // Every kept entry moves once, to the place the ranges before it free.
    std::size_t to = ranges.front().first;
    for (std::size_t k = 0; k < ranges.size(); ++k) {
        const LineRange& range = ranges[k];
        for (std::size_t i = range.first; i < range.first + range.count; ++i) {
            liveBytes_ -= LengthOf(index_[i]);
        }
        const std::size_t keptEnd = k + 1 < ranges.size() ? ranges[k + 1].first : index_.size();
        const std::size_t keptFirst = range.first + range.count;
        std::copy(index_.begin() + Offset(keptFirst), index_.begin() + Offset(keptEnd),
                  index_.begin() + Offset(to));
        to += keptEnd - keptFirst;
    }
    index_.resize(to);
    KeepTags(tags_, [&] { tags_.ErasedRanges(*this, ranges); });
    Touch();
}

void DatabaseText::Insert(std::size_t at, const plendra::Lines& block) {
    if (at > index_.size()) {
        throw std::out_of_range("DatabaseText::Insert past the end");
    }
    const std::vector<Entry> entries = StoreAll(block);
    if (journal_ && journal_->steps.size() == journal_->steps.capacity()) {
        // Room for the step first, so that the edit is never left without it.
        journal_->steps.reserve(std::max<std::size_t>(8, 2 * journal_->steps.capacity()));
    }
    index_.insert(index_.begin() + Offset(at), entries.begin(), entries.end());
    KeepTags(tags_, [&] { tags_.Inserted(*this, at, block.size()); });
    for (const Entry entry : entries) {
        liveBytes_ += LengthOf(entry);
    }
    Record({UndoStep::Kind::Inserted, at, block.size(), {}, {}, {}, {}, 0});
    Touch();
}

void DatabaseText::Replace(std::size_t first, std::size_t count, const plendra::Lines& with) {
    Erase(first, count);
    Insert(first, with);
}

void DatabaseText::BeginChange() {
    if (journal_) {
        throw std::logic_error("DatabaseText: a change is already open");
    }
    journal_.emplace(Journal{});
    journal_->mark = {arena_.allocations.size(), arena_.blocks.size(), arena_.used};
    journal_->liveBytes = liveBytes_;
    journal_->tags = tags_;
}

void DatabaseText::KeepChange() {
    journal_.reset();
    // The bytes of replaced and removed lines stay until they outweigh those in use; packing
    // then costs as much as the edits that made the waste, spread over them.
    const std::uint64_t stored = bytes_.size() + arena_.used;
    if (stored > 2 * TextBytes() + kBlockBytes) {
        try {
            Pack();
        } catch (const std::bad_alloc&) {
            // Packing only gives memory back; the text stays as it is.
        }
    }
}

void DatabaseText::Pack() {
    *this = DatabaseText(*this);
    // Lines read before now lie elsewhere.
    Touch();
}

void DatabaseText::UndoChange() {
    if (!journal_) {
        return;
    }
    Journal journal = std::move(*journal_);
    journal_.reset();
    for (auto step = journal.steps.rbegin(); step != journal.steps.rend(); ++step) {
        switch (step->kind) {
            case UndoStep::Kind::Replaced:
                index_[step->at] = step->entries.front();
                break;
            case UndoStep::Kind::ReplacedMany:
                for (std::size_t k = step->entries.size(); k-- > 0;) {
                    index_[step->ranges[k].first] = step->entries[k];
                }
                break;
            case UndoStep::Kind::Erased:
                index_.insert(index_.begin() + Offset(step->at), step->entries.begin(),
                              step->entries.end());
                break;
            case UndoStep::Kind::ErasedRanges: {
                // From the back: each kept run moves back to where it was, then its range's
                // entries go in front of it. The index had this size before, so it has the room.
                const std::size_t before = index_.size() + step->count;
                std::size_t from = index_.size();
                std::size_t to = before;
                std::size_t entriesEnd = step->entries.size();
                index_.resize(before);
                for (auto range = step->ranges.rbegin(); range != step->ranges.rend(); ++range) {
                    const std::size_t keptEnd =
                        range == step->ranges.rbegin() ? before : (range - 1)->first;
                    const std::size_t kept = keptEnd - (range->first + range->count);
                    std::copy_backward(index_.begin() + Offset(from - kept),
                                       index_.begin() + Offset(from), index_.begin() + Offset(to));
                    from -= kept;
                    std::copy(step->entries.begin() + Offset(entriesEnd - range->count),
                              step->entries.begin() + Offset(entriesEnd),
                              index_.begin() + Offset(range->first));
                    entriesEnd -= range->count;
                    to = range->first;
                }
                break;
            }
            case UndoStep::Kind::Inserted:
                index_.erase(index_.begin() + Offset(step->at),
                             index_.begin() + Offset(step->at + step->count));
                break;
            case UndoStep::Kind::Reassigned:
                index_ = std::move(step->entries);
                bytes_ = std::move(step->bytes);
                arena_ = std::move(step->arena);
                crLfEnds_ = step->crLfEnds;
                break;
        }
    }
    // Everything the change wrote lies past the mark.
    arena_.allocations.resize(journal.mark.allocations);
    arena_.blocks.resize(journal.mark.blocks);
    arena_.used = journal.mark.used;
    liveBytes_ = journal.liveBytes;
    tags_ = std::move(journal.tags);
    Touch();
}

std::shared_ptr<const TagIndex::TagLines> DatabaseText::TagLines(std::size_t kind) const {
    const std::shared_ptr<const TagIndex::KindTags> tags = Tags(kind);
    return {tags, &tags->lines};
}

std::shared_ptr<const TagIndex::KindTags> DatabaseText::Tags(std::size_t kind) const {
    if (!tags_.Built()) {
        tags_.Build(*this);
    }
    return tags_.Of(kind);
}

std::uint64_t DatabaseText::TagRevision(std::size_t kind) const {
    if (!tags_.Built()) {
        tags_.Build(*this);
    }
    return tags_.RevisionOf(kind);
}

}  // namespace plendra
