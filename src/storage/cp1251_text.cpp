#include "storage/cp1251_text.h"

#include <array>
#include <cstdint>

namespace plendra {
namespace {

// Code points of the bytes 0x80 to 0xBF; 0xC0 to 0xFF are U+0410 to U+044F in order.
constexpr std::array<char16_t, 64> kUpperHalf = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409,
    0x2039, 0x040A, 0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0xFFFD, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0,
    0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB,
    0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6,
    0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457};

// Three bytes are the longest form needed, as the codes passed in come from a char16_t table or
// lie at U+044F and below. U+20AC becomes E2 82 AC.
void AppendUtf8(std::string& out, char32_t code) {
    if (code < 0x80) {
        out.push_back(char(code));
    } else if (code < 0x800) {
        out.push_back(char(0xC0 | (code >> 6)));
        out.push_back(char(0x80 | (code & 0x3F)));
    } else {
        out.push_back(char(0xE0 | (code >> 12)));
        out.push_back(char(0x80 | ((code >> 6) & 0x3F)));
        out.push_back(char(0x80 | (code & 0x3F)));
    }
}

// The sequence at the start of a UTF-8 text: a well-formed one with its code point, or the
// length of its longest well-formed start (at least one byte) when it is ill-formed.
struct Utf8Sequence {
    char32_t code = 0;
    std::size_t length = 1;
    bool wellFormed = false;
};

// RFC 3629, section 4: the range of the second byte depends on the lead byte, so that overlong
// forms, surrogates and code points past U+10FFFF have no well-formed sequence; every later
// byte is 80 to BF.
Utf8Sequence NextSequence(std::string_view text) {
    const auto lead = std::uint8_t(text[0]);
    if (lead < 0x80) {
        return {lead, 1, true};
    }
    std::size_t length = 0;
    std::uint8_t secondLow = 0x80;
    std::uint8_t secondHigh = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        secondLow = lead == 0xE0 ? 0xA0 : 0x80;
        secondHigh = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        secondLow = lead == 0xF0 ? 0x90 : 0x80;
        secondHigh = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return {};
    }
    char32_t code = lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
        if (k >= text.size()) {
            return {0, k, false};
        }
        const auto next = std::uint8_t(text[k]);
        const std::uint8_t low = k == 1 ? secondLow : 0x80;
        const std::uint8_t high = k == 1 ? secondHigh : 0xBF;
        if (next < low || next > high) {
            return {0, k, false};
        }
        code = (code << 6) | (next & 0x3F);
    }
    return {code, length, true};
}

// The Windows-1251 byte of a code point, if it has one.
std::optional<char> Cp1251Byte(char32_t code) {
    if (code < 0x80) {
        return char(code);
    }
    if (code >= 0x0410 && code <= 0x044F) {
        return char(0xC0 + (code - 0x0410));
    }
    if (code == 0x0098) {
        // The unassigned byte stands for itself, as the windows' Windows-1251 decoder shows it,
        // so that a stored line holding it can be saved again.
        return char(0x98);
    }
    if (code == 0xFFFD) {
        return std::nullopt;  // the table's mark of the unassigned byte
    }
    for (std::size_t k = 0; k < kUpperHalf.size(); ++k) {
        if (kUpperHalf[k] == code) {
            return char(0x80 + k);
        }
    }
    return std::nullopt;
}

}  // namespace

std::string Cp1251ToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() * 2);
    AppendCp1251AsUtf8(out, bytes);
    return out;
}

void AppendCp1251AsUtf8(std::string& out, std::string_view bytes) {
    for (const char c : bytes) {
        const auto byte = std::uint8_t(c);
        if (byte < 0x80) {
            out.push_back(c);
        } else if (byte < 0xC0) {
            AppendUtf8(out, kUpperHalf[byte - 0x80]);
        } else {
            // Byte 0xC4 gives 0x0410 + 4 = U+0414, written as D0 94.
            AppendUtf8(out, char32_t(0x0410 + (byte - 0xC0)));
        }
    }
}

Cp1251Conversion ConvertUtf8ToCp1251(std::string_view utf8) {
    Cp1251Conversion converted;
    converted.bytes.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const Utf8Sequence sequence = NextSequence(utf8.substr(i));
        if (!sequence.wellFormed) {
            converted.malformedAt = i;
            return converted;
        }
        if (const std::optional<char> byte = Cp1251Byte(sequence.code)) {
            converted.bytes.push_back(*byte);
        } else {
            converted.bytes.push_back('?');
            const std::string_view character = utf8.substr(i, sequence.length);
            if (converted.lost.find(character) == std::string::npos) {
                converted.lost += character;
            }
        }
        i += sequence.length;
    }
    return converted;
}

std::string Cp1251FromUtf8(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const Utf8Sequence sequence = NextSequence(utf8.substr(i));
        const std::optional<char> byte =
            sequence.wellFormed ? Cp1251Byte(sequence.code) : std::nullopt;
        out.push_back(byte.value_or('?'));
        i += sequence.length;
    }
    return out;
}

std::filesystem::path PathFromCp1251(std::string_view bytes) {
    return std::filesystem::path(Cp1251ToUtf8(bytes));
}

}  // namespace plendra
