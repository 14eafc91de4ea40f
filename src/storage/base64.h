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

// The instructions the bulk decoders below run on: Plain everywhere, the vector ones where the
// processor has them (asked at run time, so one build runs on any x86-64 processor).
enum class Kernel { Plain, Ssse3, Avx2 };
// Whether this processor runs kernel.
bool KernelSupported(Kernel kernel);
// The fastest kernel this processor runs.
Kernel BestKernel();

// The bulk decoders may write this many bytes past the bytes they decode; what lies there is
// left for the next bytes to overwrite.
inline constexpr std::size_t kDecodeSlack = 32;

// Decodes file lines of exactly 60 alphabet characters, each followed by CR LF (the lines our
// files consist of), from the start of text, 45 bytes per line to `to`, up to the first line of
// another form or the end of text; returns how many lines it decoded. Every kernel gives the
// same result.
std::size_t DecodeWholeLines(Kernel kernel, const char* text, std::size_t size, char* to);

// Decodes groups of four alphabet characters from the start of text in blocks of 16 or 32,
// 3 bytes per group to `to`, and stops before the first block holding any other character or
// running past size; returns the characters it took (a multiple of 4: the caller reads on from
// there one group at a time). Plain takes none.
std::size_t DecodeAlphabetBlocks(Kernel kernel, const char* text, std::size_t size, char* to);

// Writes the 60 characters of the 45 bytes at from (what Encode gives for them). The vector
// kernels (Avx2 runs the Ssse3 one) read the bytes in 16-byte loads that stay inside them.
void EncodeLineBytes(Kernel kernel, const unsigned char* from, char* to);

}  // namespace plendra::base64
