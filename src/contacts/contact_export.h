#pragma once

#include "storage/database_text.h"
#include "storage/result.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace plendra {

// base/export/contacts/exported.csv.
std::filesystem::path ContactsCsvPath(const std::filesystem::path& base);

// The CSV form of all contacts, in database order and without a header line: one line per
// contact of its 22 field lines (surname to group) joined by ";" as they are, no quoting, CR LF
// after each. No contacts give no bytes. An error for a block that runs past the end.
Result<std::string> ContactsCsvBytes(const DatabaseText& text);

// Writes ContactsCsvBytes to ContactsCsvPath(programFolder), replacing an earlier file and
// creating the folder when it is missing. On an error nothing is written.
Result<void> ExportContactsCsv(const DatabaseText& text,
                               const std::filesystem::path& programFolder);

// The message after a successful export.
inline constexpr std::string_view kContactsExportedMessage =
    "Контакты экспортированы. Файл находится в \"export/contacts\"";

}  // namespace plendra
