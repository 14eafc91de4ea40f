/*
 * Converts between Windows-1251 and UTF-8 one character at a time. ASCII passes through unchanged,
 * the bytes from 0xC0 up map by a fixed offset, and the 64 between go through one table, indexed
 * by byte in one direction and searched by code point in the other.
 */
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

std::string Cp1251FromUtf8(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = std::uint8_t(utf8[i]);
        const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        // A character cut off at the end of the text becomes a single "?", and no byte past the
        // end is read.
        if (i + length > utf8.size()) {
            out.push_back('?');
            break;
        }
        // The mask strips the length bits of the lead byte: 0x1F for two bytes, 0x0F for three,
        // 0x07 for four. D0 94 gives 0x10, then (0x10 << 6) | 0x14 = 0x0414, stored as 0xC4.
        char32_t code = length == 1 ? lead : lead & (0x7F >> length);
        for (std::size_t k = 1; k < length; ++k) {
            code = (code << 6) | (std::uint8_t(utf8[i + k]) & 0x3F);
        }
        i += length;
        if (code < 0x80) {
            out.push_back(char(code));
        } else if (code >= 0x0410 && code <= 0x044F) {
            out.push_back(char(0xC0 + (code - 0x0410)));
        } else {
            char byte = '?';
            for (std::size_t k = 0; k < kUpperHalf.size(); ++k) {
                // U+FFFD only fills the table's place for the unassigned byte 0x98; without this
                // test it would be stored as that byte instead of "?".
                if (kUpperHalf[k] == code && code != 0xFFFD) {
                    byte = char(0x80 + k);
                    break;
                }
            }
            out.push_back(byte);
        }
    }
    return out;
}

std::filesystem::path PathFromCp1251(std::string_view bytes) {
    return std::filesystem::path(Cp1251ToUtf8(bytes));
}

}  // namespace plendra
