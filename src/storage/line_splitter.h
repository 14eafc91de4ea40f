#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace plendra {

// SplitLines of bytes given a piece at a time, the pieces cut anywhere (even between the CR and
// the LF of a line end), for readers that look at a few lines only: the lines that start with
// "<" (every tag line does) and the line the reader names by its place. Every line is counted
// and a line is handed over as soon as its end is read; only a line cut by the end of a piece
// is held until the next.
class LineSplitter {
  public:
    static constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();

    // Calls line(text, index) for every line that ends in bytes, in order, index counted from 0.
    template <typename Line>
    void Add(std::string_view bytes, Line&& line) {
        AddSelected(bytes, line, [this] { return lines_; });
    }
    // Add of the lines that start with "<" and of the line whose index wanted() gives (kNone
    // for none), asked again after every line handed over; the others are only counted.
    template <typename Line, typename Wanted>
    void AddSelected(std::string_view bytes, Line&& line, Wanted&& wanted);
    // Calls line(text, index) for a last line that has no line end.
    template <typename Line>
    void Finish(Line&& line);
    // The lines ended so far, and after Finish all lines.
    std::size_t LineCount() const { return lines_; }

  private:
    std::string partial_;   // the start of a line cut by the end of a piece
    bool afterCr_ = false;  // the bytes so far end with a CR: an LF next is part of its line end
    // The bytes so far end with a line end (or there are none): the next byte starts a line.
    bool atLineStart_ = true;
    bool tagLine_ = false;  // the line cut by the end of the bytes so far starts with "<"
    std::size_t lines_ = 0;
};

namespace line_splitting {

// The bits set in bits, without the instruction the baseline processors lack.
inline int BitCount(std::uint64_t bits) {
    bits -= (bits >> 1) & 0x5555555555555555ULL;
    bits = (bits & 0x3333333333333333ULL) + ((bits >> 2) & 0x3333333333333333ULL);
    bits = (bits + (bits >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
    return int((bits * 0x0101010101010101ULL) >> 56);
}

// The lowest bit of bits (0 for none) and the lowest but n.
inline std::uint64_t LowestBit(std::uint64_t bits) {
    return bits & (0 - bits);
}
inline std::uint64_t NthBit(std::uint64_t bits, std::size_t n) {
    for (; n > 0; --n) {
        bits &= bits - 1;
    }
    return LowestBit(bits);
}

}  // namespace line_splitting

template <typename Line, typename Wanted>
void LineSplitter::AddSelected(std::string_view bytes, Line&& line, Wanted&& wanted) {
    using namespace line_splitting;
    const char* at = bytes.data();
    const char* const end = at + bytes.size();
    if (at == end) {
        return;
    }
    if (afterCr_ && *at == '\n') {
        ++at;
    }
    afterCr_ = false;
    const char* const first = at;
    const char* start = at;  // where the line being read starts (after partial_, if any)
    // A CR or LF ends a line; the LF of a CR LF ends none and the next line starts after it.
    const auto after = [end](const char* stop) {
        return stop + (*stop == '\r' && stop + 1 < end && stop[1] == '\n' ? 2 : 1);
    };
    // Hands over the line from from (partial_ first when it starts the piece) to stop.
    const auto hand = [&](const char* from, const char* stop) {
        if (from == first && !partial_.empty()) {
            partial_.append(from, stop);
            line(std::string_view(partial_), lines_);
        } else {
            line(std::string_view(from, std::size_t(stop - from)), lines_);
        }
        ++lines_;
    };
    const auto startsTag = [&](const char* from) {
        return from == first && !partial_.empty() ? partial_.front() == '<'
                                                  : from < end && *from == '<';
    };
#if defined(__SSE2__)
    // Sixty-four bytes at a time: one bit per line end (a CR, an LF but that of a CR LF) and one
    // per "<" that starts a line (the byte before it a CR or LF). A block with no line end that
    // matters is passed over by its count of line ends.
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i lt = _mm_set1_epi8('<');
    bool crBefore = false;
    bool endBefore = atLineStart_;
    bool tagLine = tagLine_ && !atLineStart_;  // the line being read starts with "<"
    for (; end - at >= 64; at += 64) {
        std::uint64_t crs = 0;
        std::uint64_t lfs = 0;
        std::uint64_t lts = 0;
        for (int part = 0; part < 4; ++part) {
            const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + 16 * part));
            const int shift = 16 * part;
            crs |= std::uint64_t(unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, cr)))) << shift;
            lfs |= std::uint64_t(unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, lf)))) << shift;
            lts |= std::uint64_t(unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(chunk, lt)))) << shift;
        }
        const std::uint64_t breaks = crs | lfs;
        const std::uint64_t ends = crs | (lfs & ~((crs << 1) | std::uint64_t(crBefore)));
        std::uint64_t tagStarts = lts & ((breaks << 1) | std::uint64_t(endBefore));
        crBefore = (crs >> 63) != 0;
        endBefore = (breaks >> 63) != 0;
        if (ends == 0) {
            tagLine = tagLine || tagStarts != 0;
            continue;
        }
        // The line ends of the lines that start with "<".
        std::uint64_t tagEnds = tagLine ? LowestBit(ends) : 0;
        bool nextTagLine = false;
        for (; tagStarts != 0; tagStarts &= tagStarts - 1) {
            const std::uint64_t above = ends & ~((LowestBit(tagStarts) << 1) - 1);
            tagEnds |= LowestBit(above);
            nextTagLine = nextTagLine || above == 0;
        }
        std::uint64_t left = ends;
        while (left != 0) {
            const std::size_t count = std::size_t(BitCount(left));
            std::uint64_t next = LowestBit(tagEnds & left);
            const std::size_t want = wanted();
            if (want >= lines_ && want - lines_ < count) {
                const std::uint64_t wantedEnd = NthBit(left, want - lines_);
                next = next == 0 || wantedEnd < next ? wantedEnd : next;
            }
            if (next == 0) {
                lines_ += count;
                break;
            }
            const std::uint64_t before = left & (next - 1);
            lines_ += std::size_t(BitCount(before));
            const std::uint64_t lower = ends & (next - 1);
            hand(lower == 0 ? start : after(at + 63 - __builtin_clzll(lower)),
                 at + __builtin_ctzll(next));
            left &= ~(before | next);
        }
        start = after(at + 63 - __builtin_clzll(ends));
        partial_.clear();
        tagLine = nextTagLine;
    }
    // The LF of a CR LF across the last block's end was passed over already.
    if (at < start) {
        at = start;
    }
#endif
    for (; at < end; ++at) {
        if (*at != '\r' && *at != '\n') {
            continue;
        }
        if (startsTag(start) || wanted() == lines_) {
            hand(start, at);
        } else {
            ++lines_;
        }
        start = after(at);
        partial_.clear();
        at = start - 1;
    }
    if (start < end) {
        tagLine_ = startsTag(start);
        partial_.append(start, end);
        atLineStart_ = false;
    } else {
        afterCr_ = end[-1] == '\r';
        atLineStart_ = true;
        tagLine_ = false;
    }
}

template <typename Line>
void LineSplitter::Finish(Line&& line) {
    if (!partial_.empty()) {
        line(std::string_view(partial_), lines_);
        ++lines_;
        partial_.clear();
    }
    afterCr_ = false;
    atLineStart_ = true;
    tagLine_ = false;
}

}  // namespace plendra
