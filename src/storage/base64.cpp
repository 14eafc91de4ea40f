#include "storage/base64.h"

#if defined(__x86_64__) || defined(__i386__)
#define PLENDRA_BASE64_VECTOR 1
#include <immintrin.h>
#endif

namespace plendra::base64 {

const std::array<std::uint8_t, 256>& ReverseTable() {
    static const std::array<std::uint8_t, 256> table = [] {
        std::array<std::uint8_t, 256> reverse{};
        reverse.fill(kNotInAlphabet);
        for (std::size_t i = 0; i < kAlphabet.size(); ++i) {
            reverse[std::uint8_t(kAlphabet[i])] = std::uint8_t(i);
        }
        return reverse;
    }();
    return table;
}

void AppendEncoded(std::string& out, std::string_view bytes) {
    const std::size_t start = out.size();
    out.resize(start + (bytes.size() + 2) / 3 * 4);
    char* to = out.data() + start;
    const auto* from = reinterpret_cast<const unsigned char*>(bytes.data());
    std::size_t left = bytes.size();
    for (; left >= 3; left -= 3, from += 3) {
        const std::uint32_t group =
            (std::uint32_t(from[0]) << 16) | (std::uint32_t(from[1]) << 8) | from[2];
        *to++ = kAlphabet[(group >> 18) & 0x3F];
        *to++ = kAlphabet[(group >> 12) & 0x3F];
        *to++ = kAlphabet[(group >> 6) & 0x3F];
        *to++ = kAlphabet[group & 0x3F];
    }
    if (left > 0) {
        const std::uint32_t group =
            (std::uint32_t(from[0]) << 16) | (left == 2 ? std::uint32_t(from[1]) << 8 : 0);
        *to++ = kAlphabet[(group >> 18) & 0x3F];
        *to++ = kAlphabet[(group >> 12) & 0x3F];
        *to++ = left == 2 ? kAlphabet[(group >> 6) & 0x3F] : '=';
        *to++ = '=';
    }
}

std::string Encode(std::string_view bytes) {
    std::string out;
    AppendEncoded(out, bytes);
    return out;
}

std::optional<std::string> Decode(std::string_view text) {
    if (text.size() % 4 != 0) {
        return std::nullopt;
    }
    const auto& reverse = ReverseTable();
    std::string out;
    out.reserve(text.size() / 4 * 3);
    for (std::size_t i = 0; i < text.size(); i += 4) {
        const bool last = i + 4 == text.size();
        const std::size_t padding =
            last ? (text[i + 3] == '=' ? 1 : 0) + (text[i + 2] == '=' ? 1 : 0) : 0;
        if (padding == 1 && text[i + 2] == '=') {
            return std::nullopt;  // "x=" followed by a character
        }
        std::uint32_t group = 0;
        for (std::size_t k = 0; k < 4 - padding; ++k) {
            const std::uint8_t value = reverse[std::uint8_t(text[i + k])];
            if (value == kNotInAlphabet) {
                return std::nullopt;
            }
            group |= std::uint32_t(value) << (18 - 6 * k);
        }
        out.push_back(char(group >> 16));
        if (padding < 2) {
            out.push_back(char((group >> 8) & 0xFF));
        }
        if (padding < 1) {
            out.push_back(char(group & 0xFF));
        }
    }
    return out;
}

// The vector decoders map 16 or 32 characters at once to their 6-bit values with table
// lookups (pshufb) on the high and the low half of each byte: one table gives, per low half,
// the high halves for which the character is NOT in the alphabet, the other the bit of each high
// half, so a character is in the alphabet exactly when the two bits do not meet. A third table
// gives the offset from the character to its value per high half ("/" set apart from "+").
// Multiply-adds then pack every four 6-bit values into 3 bytes.

namespace {

constexpr std::size_t kLineCharacters = 60;
constexpr std::size_t kLineBytes = 45;
constexpr std::size_t kFileLine = kLineCharacters + 2;

bool WholeLineAt(const char* text, std::size_t size) {
    return size >= kFileLine && text[kLineCharacters] == '\r' && text[kLineCharacters + 1] == '\n';
}

// Decodes 60 alphabet characters into 45 bytes; false (and `to` left as garbage) when any of
// them is not in the alphabet.
bool PlainLine(const char* text, char* to) {
    const auto& reverse = ReverseTable();
    std::uint32_t strangers = 0;
    for (std::size_t i = 0; i < kLineCharacters; i += 4, to += 3) {
        const std::uint32_t a = reverse[std::uint8_t(text[i])];
        const std::uint32_t b = reverse[std::uint8_t(text[i + 1])];
        const std::uint32_t c = reverse[std::uint8_t(text[i + 2])];
        const std::uint32_t d = reverse[std::uint8_t(text[i + 3])];
        strangers |= a | b | c | d;
        const std::uint32_t group = (a << 18) | (b << 12) | (c << 6) | d;
        to[0] = char(group >> 16);
        to[1] = char(group >> 8);
        to[2] = char(group);
    }
    return (strangers & 0xC0) == 0;
}

#if defined(PLENDRA_BASE64_VECTOR)

// 16 characters to 12 bytes (16 written); false when any character is not in the alphabet.
__attribute__((target("ssse3"), always_inline)) inline bool Ssse3Block(const char* from, char* to) {
    const __m128i in = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
    const __m128i strangerLow = _mm_setr_epi8(0x15, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11,
                                              0x11, 0x13, 0x1A, 0x1B, 0x1B, 0x1B, 0x1A);
    const __m128i highBit = _mm_setr_epi8(0x10, 0x10, 0x01, 0x02, 0x04, 0x08, 0x04, 0x08, 0x10,
                                          0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10);
    const __m128i offset = _mm_setr_epi8(0, 16, 19, 4, -65, -65, -71, -71, 0, 0, 0, 0, 0, 0, 0, 0);
    const __m128i nibble = _mm_set1_epi8(0x0F);
    const __m128i high = _mm_and_si128(_mm_srli_epi32(in, 4), nibble);
    const __m128i low = _mm_and_si128(in, nibble);
    const __m128i meet =
        _mm_and_si128(_mm_shuffle_epi8(strangerLow, low), _mm_shuffle_epi8(highBit, high));
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(meet, _mm_setzero_si128())) != 0xFFFF) {
        return false;
    }
    // "/" (high half 2, like "+") takes the offset at index 1.
    const __m128i slash = _mm_cmpeq_epi8(in, _mm_set1_epi8('/'));
    const __m128i values = _mm_add_epi8(in, _mm_shuffle_epi8(offset, _mm_add_epi8(slash, high)));
    const __m128i pairs = _mm_maddubs_epi16(values, _mm_set1_epi32(0x01400140));
    const __m128i groups = _mm_madd_epi16(pairs, _mm_set1_epi32(0x00011000));
    const __m128i bytes = _mm_shuffle_epi8(
        groups, _mm_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to), bytes);
    return true;
}

// 32 characters to 24 bytes (32 written); false when any character is not in the alphabet.
__attribute__((target("avx2"), always_inline)) inline bool Avx2Block(const char* from, char* to) {
    const __m256i in = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from));
    const __m256i strangerLow =
        _mm256_setr_epi8(0x15, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x13, 0x1A,
                         0x1B, 0x1B, 0x1B, 0x1A, 0x15, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x11,
                         0x11, 0x11, 0x13, 0x1A, 0x1B, 0x1B, 0x1B, 0x1A);
    const __m256i highBit =
        _mm256_setr_epi8(0x10, 0x10, 0x01, 0x02, 0x04, 0x08, 0x04, 0x08, 0x10, 0x10, 0x10, 0x10,
                         0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x01, 0x02, 0x04, 0x08, 0x04, 0x08,
                         0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x10);
    const __m256i offset =
        _mm256_setr_epi8(0, 16, 19, 4, -65, -65, -71, -71, 0, 0, 0, 0, 0, 0, 0, 0, 0, 16, 19, 4,
                         -65, -65, -71, -71, 0, 0, 0, 0, 0, 0, 0, 0);
    const __m256i nibble = _mm256_set1_epi8(0x0F);
    const __m256i high = _mm256_and_si256(_mm256_srli_epi32(in, 4), nibble);
    const __m256i low = _mm256_and_si256(in, nibble);
    if (!_mm256_testz_si256(_mm256_shuffle_epi8(strangerLow, low),
                            _mm256_shuffle_epi8(highBit, high))) {
        return false;
    }
    const __m256i slash = _mm256_cmpeq_epi8(in, _mm256_set1_epi8('/'));
    const __m256i values =
        _mm256_add_epi8(in, _mm256_shuffle_epi8(offset, _mm256_add_epi8(slash, high)));
    const __m256i pairs = _mm256_maddubs_epi16(values, _mm256_set1_epi32(0x01400140));
    const __m256i groups = _mm256_madd_epi16(pairs, _mm256_set1_epi32(0x00011000));
    const __m256i lanes = _mm256_shuffle_epi8(
        groups, _mm256_setr_epi8(2, 1, 0, 6, 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1, 2, 1, 0, 6,
                                 5, 4, 10, 9, 8, 14, 13, 12, -1, -1, -1, -1));
    const __m256i bytes =
        _mm256_permutevar8x32_epi32(lanes, _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 7, 7));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(to), bytes);
    return true;
}

// A line's 60 characters as four blocks of 16 from characters 0, 16, 32 and 44 (the last two
// overlap by a whole group, which decodes to the same bytes twice).
__attribute__((target("ssse3"))) std::size_t Ssse3Lines(const char* text, std::size_t size,
                                                        char* to) {
    std::size_t lines = 0;
    for (; WholeLineAt(text, size); text += kFileLine, size -= kFileLine, to += kLineBytes) {
        if (!(Ssse3Block(text, to) && Ssse3Block(text + 16, to + 12) &&
              Ssse3Block(text + 32, to + 24) && Ssse3Block(text + 44, to + 33))) {
            break;
        }
        ++lines;
    }
    return lines;
}

// A line's 60 characters as two blocks of 32 from characters 0 and 28.
__attribute__((target("avx2"))) std::size_t Avx2Lines(const char* text, std::size_t size,
                                                      char* to) {
    std::size_t lines = 0;
    for (; WholeLineAt(text, size); text += kFileLine, size -= kFileLine, to += kLineBytes) {
        if (!(Avx2Block(text, to) && Avx2Block(text + 28, to + 21))) {
            break;
        }
        ++lines;
    }
    return lines;
}

__attribute__((target("ssse3"))) std::size_t Ssse3Blocks(const char* text, std::size_t size,
                                                         char* to) {
    std::size_t taken = 0;
    for (; size - taken >= 16 && Ssse3Block(text + taken, to); taken += 16, to += 12) {
    }
    return taken;
}

__attribute__((target("avx2"))) std::size_t Avx2Blocks(const char* text, std::size_t size,
                                                       char* to) {
    std::size_t taken = 0;
    for (; size - taken >= 32 && Avx2Block(text + taken, to); taken += 32, to += 24) {
    }
    for (; size - taken >= 16 && Ssse3Block(text + taken, to); taken += 16, to += 12) {
    }
    return taken;
}

#endif

#if defined(PLENDRA_BASE64_VECTOR)

// The 16 characters of the 12 bytes a shuffle spread over the register, three to each 32-bit
// lane as the bytes 1 0 2 1: each lane's four 6-bit values are moved into its four bytes by two
// multiplications, then a value becomes its character by adding the offset of its range of the
// alphabet (A-Z, a-z, 0-9, '+', '/'), looked up by a second shuffle.
__attribute__((target("ssse3"), always_inline)) inline __m128i Ssse3Characters(__m128i spread) {
    const __m128i high = _mm_mulhi_epu16(_mm_and_si128(spread, _mm_set1_epi32(0x0fc0fc00)),
                                         _mm_set1_epi32(0x04000040));
    const __m128i low = _mm_mullo_epi16(_mm_and_si128(spread, _mm_set1_epi32(0x003f03f0)),
                                        _mm_set1_epi32(0x01000010));
    const __m128i values = _mm_or_si128(high, low);
    // 0 for a-z, 1 to 10 for the digits, 11 for '+', 12 for '/', 13 for A-Z.
    __m128i range = _mm_subs_epu8(values, _mm_set1_epi8(51));
    range = _mm_or_si128(
        range, _mm_and_si128(_mm_cmpgt_epi8(_mm_set1_epi8(26), values), _mm_set1_epi8(13)));
    const __m128i offsets =
        _mm_setr_epi8('a' - 26, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52, '0' - 52,
                      '0' - 52, '0' - 52, '0' - 52, '0' - 52, '+' - 62, '/' - 63, 'A', 0, 0);
    return _mm_add_epi8(values, _mm_shuffle_epi8(offsets, range));
}

// Four blocks of 12 bytes at 0, 12, 24 and 33; the last is loaded from 29 so that no load
// reads past the 45 bytes, and its first group overlaps the third block's last one.
__attribute__((target("ssse3"))) void Ssse3LineBytes(const unsigned char* from, char* to) {
    const __m128i spread = _mm_set_epi8(10, 11, 9, 10, 7, 8, 6, 7, 4, 5, 3, 4, 1, 2, 0, 1);
    const __m128i spreadFrom4 =
        _mm_set_epi8(14, 15, 13, 14, 11, 12, 10, 11, 8, 9, 7, 8, 5, 6, 4, 5);
    for (int block = 0; block < 3; ++block) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 12 * block));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 16 * block),
                         Ssse3Characters(_mm_shuffle_epi8(bytes, spread)));
    }
    const __m128i last = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 29));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 44),
                     Ssse3Characters(_mm_shuffle_epi8(last, spreadFrom4)));
}

#endif

}  // namespace

bool KernelSupported(Kernel kernel) {
#if defined(PLENDRA_BASE64_VECTOR)
    __builtin_cpu_init();
    switch (kernel) {
        case Kernel::Plain:
            return true;
        case Kernel::Ssse3:
            return __builtin_cpu_supports("ssse3");
        case Kernel::Avx2:
            return __builtin_cpu_supports("avx2");
    }
    return false;
#else
    return kernel == Kernel::Plain;
#endif
}

Kernel BestKernel() {
    static const Kernel best = KernelSupported(Kernel::Avx2)    ? Kernel::Avx2
                               : KernelSupported(Kernel::Ssse3) ? Kernel::Ssse3
                                                                : Kernel::Plain;
    return best;
}

std::size_t DecodeWholeLines(Kernel kernel, const char* text, std::size_t size, char* to) {
    switch (kernel) {
#if defined(PLENDRA_BASE64_VECTOR)
        case Kernel::Avx2:
            return Avx2Lines(text, size, to);
        case Kernel::Ssse3:
            return Ssse3Lines(text, size, to);
#endif
        default:
            break;
    }
    std::size_t lines = 0;
    for (; WholeLineAt(text, size) && PlainLine(text, to);
         text += kFileLine, size -= kFileLine, to += kLineBytes) {
        ++lines;
    }
    return lines;
}

std::size_t DecodeAlphabetBlocks(Kernel kernel, const char* text, std::size_t size, char* to) {
    switch (kernel) {
#if defined(PLENDRA_BASE64_VECTOR)
        case Kernel::Avx2:
            return Avx2Blocks(text, size, to);
        case Kernel::Ssse3:
            return Ssse3Blocks(text, size, to);
#endif
        default:
            return 0;
    }
}

void EncodeLineBytes(Kernel kernel, const unsigned char* from, char* to) {
#if defined(PLENDRA_BASE64_VECTOR)
    if (kernel != Kernel::Plain) {
        Ssse3LineBytes(from, to);
        return;
    }
#endif
    for (int group = 0; group < 15; ++group, from += 3, to += 4) {
        const std::uint32_t bits =
            (std::uint32_t(from[0]) << 16) | (std::uint32_t(from[1]) << 8) | from[2];
        to[0] = kAlphabet[(bits >> 18) & 0x3F];
        to[1] = kAlphabet[(bits >> 12) & 0x3F];
        to[2] = kAlphabet[(bits >> 6) & 0x3F];
        to[3] = kAlphabet[bits & 0x3F];
    }
}

}  // namespace plendra::base64
