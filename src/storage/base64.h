#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace plendra::base64 {

// The Base64 alphabet of RFC 2045 and the reverse table: kNotInAlphabet for every byte that is
// not one of its 64 characters.
inline constexpr std::string_view kAlphabet =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
inline constexpr std::uint8_t kNotInAlphabet = 0xFF;
const std::array<std::uint8_t, 256>& ReverseTable();

// Appends the encoding of bytes (with "=" padding) to out; no line breaks.
void AppendEncoded(std::string& out, std::string_view bytes);

// Plain one-line Base64 with padding.
std::string Encode(std::string_view bytes);

// Strict reading of one-line padded Base64 as Encode writes it; std::nullopt for anything else.
std::optional<std::string> Decode(std::string_view text);

}  // namespace plendra::base64
