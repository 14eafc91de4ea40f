#include "storage/base64.h"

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

}  // namespace plendra::base64
