#pragma once

#include "import/legacy_files.h"
#include "storage/blocks.h"
#include "storage/database_text.h"
#include "storage/result.h"

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace plendra {

// The layouts of legacy contact files, one per earlier release; nothing in a file tells them
// apart, so the user chooses.
enum class LegacyRelease { V1_0To1_3, V2_0, V2_1 };

// The name the import window gives a layout: "Plendra 1.0 - 1.3", "Plendra 2.0",
// "Plendra 2.1 - 2.1.01".
std::string_view LegacyReleaseName(LegacyRelease release);

// The main menu's command that shows the import of a legacy contacts folder.
inline constexpr std::string_view kLegacyImportCommand = "Импорт из версий 1.0-2.0";

// What the import does with a contact whose surname and first name are already there.
enum class DuplicateMode {
    Skip,     // "Пропускать"
    Replace,  // "Замена импортируемыми"
    KeepExisting,  // "Обновить с приоритетом сущ.": only empty fields take imported values
    PreferImported,  // "Обновить с приоритетом нов.": non-empty imported values overwrite
};

// The 21 field values of a legacy contact in record order (surname first, "Addi2" last) and
// the main-field code the imported record gets.
struct LegacyContact {
    std::array<std::string, 21> fields;
    std::string mainFieldCode;
};

// The main-field code for line 21 of a "2.1 - 2.1.01" file: the line's field offset moved by
// the three lines in front of the record's fields; "6" (the telephone) for a line outside the
// codes that release wrote.
std::string MainFieldCodeOfLegacyLine(long long legacyLine);

// The contact in the lines of a legacy file of release; an error naming file when it has
// fewer lines than the layout (21, or 22 for "2.1 - 2.1.01"), when one of its 21 field lines
// could not be stored (CheckFieldLine: a line equal to a tag line, the message naming the
// field) or when its line 21 is no number.
Result<LegacyContact> ReadLegacyContact(const Lines& lines, LegacyRelease release,
                                        const std::filesystem::path& file);

// The number of the contact whose surname, a blank and first name equal entry byte for byte;
// of several, the last in the text. An error when that contact's number is no number.
Result<std::optional<RecordNumber>> FindDuplicateContact(const DatabaseText& text,
                                                         std::string_view entry);

// What importing one entry did.
enum class ImportOutcome { Added, Skipped, Replaced, Merged };

// Imports the entry of folder's list into text: looks for a duplicate, draws a record number
// from the counter under counterBase (for every entry, also one that is then skipped or
// merged), reads the whole legacy file, then acts by mode, or appends a new 26-line contact.
// What it wrote passes CheckImportedStructure, or the error says the file could not be
// imported safely and the caller undoes the change; on any other error the text is unchanged.
// A drawn number stays used.
Result<ImportOutcome> ImportLegacyContact(DatabaseText& text, std::string_view entry,
                                          const std::filesystem::path& folder,
                                          LegacyRelease release, DuplicateMode mode,
                                          const std::filesystem::path& counterBase);

}  // namespace plendra
