#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace plendra {

// UTF-8 form of Windows-1251 bytes, for messages and file names built from stored texts (the
// core has no Qt; the windows use widgets/cp1251.h). The one unassigned byte 0x98 becomes U+FFFD.
std::string Cp1251ToUtf8(std::string_view bytes);
// Cp1251ToUtf8 appended to out.
void AppendCp1251AsUtf8(std::string& out, std::string_view bytes);

// Windows-1251 bytes of a UTF-8 text: the program's own fixed texts ("Нет", "1.Высокий") as
// they are stored and compared. A character Windows-1251 cannot hold becomes "?".
std::string Cp1251FromUtf8(std::string_view utf8);

// A file or folder name made from a stored Windows-1251 text (a user name, a note title): the
// file system of this platform names files in UTF-8.
std::filesystem::path PathFromCp1251(std::string_view bytes);

}  // namespace plendra
