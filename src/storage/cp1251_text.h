#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace plendra {

// UTF-8 form of Windows-1251 bytes, for messages and file names built from stored texts (the
// core has no Qt; the windows use widgets/cp1251.h). The one unassigned byte 0x98 becomes U+FFFD.
std::string Cp1251ToUtf8(std::string_view bytes);
// Cp1251ToUtf8 appended to out.
void AppendCp1251AsUtf8(std::string& out, std::string_view bytes);

// A UTF-8 text in Windows-1251, decoded strictly after RFC 3629: an overlong form, a lead byte
// without its continuation bytes (or with wrong ones), a surrogate and a code point past
// U+10FFFF are not UTF-8, and nothing is guessed for them.
struct Cp1251Conversion {
    // The bytes of the text before the first fault; "?" for each character Windows-1251 has no
    // byte for.
    std::string bytes;
    // Those characters, each once, in order of first appearance (UTF-8).
    std::string lost;
    // The offset of the first byte that is not part of well-formed UTF-8, if any.
    std::optional<std::size_t> malformedAt;
};
Cp1251Conversion ConvertUtf8ToCp1251(std::string_view utf8);

// Windows-1251 bytes of a UTF-8 text: the program's own fixed texts ("Нет", "1.Высокий") as
// they are stored and compared. A character Windows-1251 cannot hold becomes "?", and so does
// every ill-formed part of the text (its longest piece that starts well, or one stray byte).
// Texts from outside that become stored lines go through FieldLineFromUtf8 instead.
std::string Cp1251FromUtf8(std::string_view utf8);

// A file or folder name made from a stored Windows-1251 text (a user name, a note title): the
// file system of this platform names files in UTF-8.
std::filesystem::path PathFromCp1251(std::string_view bytes);

}  // namespace plendra
