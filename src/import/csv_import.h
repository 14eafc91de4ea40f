#pragma once

#include "storage/database_text.h"
#include "storage/record_progress.h"
#include "storage/result.h"

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace plendra {

// The 30 lines of the legacy contact file made from one CSV line: the line split at every ";"
// (an empty field keeps its place), missing values empty, values past the 30th dropped, and
// line 21 always "3" (the telephone as main field).
Lines CsvContactLines(std::string_view csvLine);

// The list entry and base file name of a CSV contact: value 0, a blank, value 1, made fit to
// stay in its folder as a file name.
std::string CsvContactEntry(const Lines& contactLines);

// Writes a legacy contact file into programFolder/contacts for every CSV line, in order,
// replacing a file of the same name, and adds its entry to contacts/list.tpc unless the list
// holds it already. The number of lines imported (the count the success message gives): all
// of them, or those before the line where progress stopped the import; on an error the import
// stops there and the files written before stay. A list that cannot be read stops it before
// any file is written.
Result<int> ImportCsvContacts(const std::filesystem::path& programFolder, const Lines& csvLines,
                              const RecordProgress& progress = {});

// "Успешно импортировано <count> контактов.", where they were written (folderUtf8) and how
// the import from earlier releases brings them into the database.
std::string CsvImportedMessage(int count, std::string_view folderUtf8);

// A row of the contacts list shown from the legacy contacts folder: line 0, line 1 and the
// line that line 21 names (empty when it names no line 0 to 20). Such rows carry no number.
using LegacyContactRow = std::array<std::string, 3>;

struct LegacyContactRows {
    std::vector<LegacyContactRow> rows;
    // Why the reading stopped early; the rows before it stay.
    std::optional<Error> failure;
};

// The rows of the legacy contacts folder below base, in list order.
LegacyContactRows ReadLegacyContactRows(const std::filesystem::path& base);

}  // namespace plendra
