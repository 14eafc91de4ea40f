#include "storage/database_text_splitter.h"

#include "storage/integer_text.h"
#include "storage/memory_pages.h"

#include <algorithm>
#include <stdexcept>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace plendra {

namespace {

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

// Whether a line of length bytes from line may be a record's opening tag.
inline bool MayBeTag(const char* line, std::size_t length) {
    return length - kMinTagLength <= kMaxTagLength - kMinTagLength && *line == '<';
}

}  // namespace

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

}  // namespace plendra
