#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace plendra {

// SplitLines of bytes given a piece at a time, the pieces cut anywhere (even between the CR and
// the LF of a line end): every line is handed over as soon as its end is read, and only a line
// cut by the end of a piece is held until the next.
class LineSplitter {
  public:
    // Calls line(text) for every line that ends in bytes, in order.
    template <typename Line>
    void Add(std::string_view bytes, Line&& line) {
        AddPassingOver(bytes, line, [](std::size_t) { return false; });
    }
    // Add for a reader that looks only at lines that start with "<" and at lines it names by
    // their place: a run of lines none of which starts with "<" may be offered whole to
    // passOver(count), and when it returns true (it has counted them) they are not handed to
    // line one by one.
    template <typename Line, typename PassOver>
    void AddPassingOver(std::string_view bytes, Line&& line, PassOver&& passOver);
    // Calls line(text) for a last line that has no line end.
    template <typename Line>
    void Finish(Line&& line);

  private:
    std::string partial_;   // the start of a line cut by the end of a piece
    bool afterCr_ = false;  // the bytes so far end with a CR: an LF next is part of its line end
    // The bytes so far end with a line end (or there are none): the next byte starts a line.
    bool atLineStart_ = true;
    bool tagLine_ = false;  // the line cut by the end of the bytes so far starts with "<"
};

template <typename Line, typename PassOver>
void LineSplitter::AddPassingOver(std::string_view bytes, Line&& line, PassOver&& passOver) {
    const char* at = bytes.data();
    const char* const end = at + bytes.size();
    if (at == end) {
        return;
    }
    if (afterCr_ && *at == '\n') {
        ++at;
    }
    afterCr_ = false;
    const char* start = at;
    // A CR or LF ends a line; the LF of a CR LF ends none and the next line starts after it.
    const auto startAfter = [&](const char* stop) {
        start = stop + 1;
        if (*stop == '\r' && start < end && *start == '\n') {
            ++start;
        }
    };
    const auto endAt = [&](const char* stop) {
        if (partial_.empty()) {
            line(std::string_view(start, std::size_t(stop - start)));
        } else {
            partial_.append(start, stop);
            line(std::string_view(partial_));
            partial_.clear();
        }
        startAfter(stop);
    };
#if defined(__SSE2__)
    // Sixty-four bytes at a time: one bit per line end (a CR, an LF but that of a CR LF) and one
    // per "<" that starts a line (the byte before it a CR or LF).
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i lt = _mm_set1_epi8('<');
    bool crBefore = false;
    bool endBefore = atLineStart_ || at > bytes.data();
    bool tagLine = tagLine_ && !endBefore;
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
        std::uint64_t ends = crs | (lfs & ~((crs << 1) | std::uint64_t(crBefore)));
        const std::uint64_t tagStarts = lts & ((breaks << 1) | std::uint64_t(endBefore));
        crBefore = (crs >> 63) != 0;
        endBefore = (breaks >> 63) != 0;
        if (ends == 0) {
            tagLine = tagLine || tagStarts != 0;
            continue;
        }
        const int last = 63 - __builtin_clzll(ends);
        if (!tagLine && tagStarts == 0 && passOver(std::size_t(__builtin_popcountll(ends)))) {
            partial_.clear();
            startAfter(at + last);
        } else {
            while (ends != 0) {
                const char* const stop = at + __builtin_ctzll(ends);
                if (stop >= start) {
                    endAt(stop);
                }
                ends &= ends - 1;
            }
        }
        tagLine = last < 63 && (tagStarts >> (last + 1)) != 0;
    }
    // The LF of a CR LF across the last block's end was passed over already.
    if (at < start) {
        at = start;
    }
#endif
    for (; at < end; ++at) {
        if ((*at == '\r' || *at == '\n') && at >= start) {
            endAt(at);
        }
    }
    if (start < end) {
        tagLine_ = partial_.empty() ? *start == '<' : partial_.front() == '<';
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
        line(std::string_view(partial_));
        partial_.clear();
    }
    afterCr_ = false;
    atLineStart_ = true;
    tagLine_ = false;
}

}  // namespace plendra
