// One line of a CSV import: whatever it holds, it makes a contact file of exactly 30 lines with
// the telephone as main field, none of them holding a line break, and a list entry that stays a
// plain file name inside the contacts folder. That file then reaches the database through the
// import of the earlier releases (layout "2.1 - 2.1.01"), which holds the rules of
// import_checks.h for it.
//
// Input: one byte choosing the duplicate mode, then the line.

#include "fuzz_check.h"
#include "import/csv_import.h"
#include "import/legacy_files.h"
#include "legacy_import.h"
#include "scratch_folder.h"
#include "storage/line_file.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace plendra;
    if (size < 1) {
        return 0;
    }
    static const ScratchFolder scratch("plendra-csv-fuzz");
    const auto mode = DuplicateMode(data[0] % 4);
    // The import reads its lines split at line ends, so no line holds one.
    std::string line(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::replace(line.begin(), line.end(), '\r', ' ');
    std::replace(line.begin(), line.end(), '\n', ' ');
    const Lines contact = CsvContactLines(line);
    FUZZ_CHECK(contact.size() == 30);
    FUZZ_CHECK(contact[21] == "3");
    for (const std::string& field : contact) {
        FUZZ_CHECK(field.find_first_of("\r\n") == std::string::npos);
    }
    const std::string entry = CsvContactEntry(contact);
    FUZZ_CHECK(entry.find('/') == std::string::npos);
    FUZZ_CHECK(entry.find('\\') == std::string::npos);
    FUZZ_CHECK(entry != "." && entry != "..");

    const std::filesystem::path program = scratch.Path() / "program";
    DatabaseText text = fuzz::SoundDatabase();
    fuzz::PrepareFolder(program, text);
    const std::filesystem::path folder = LegacyContactsFolder(program);
    std::filesystem::create_directories(folder);
    if (entry.empty() || entry.size() > 200 ||
        !WriteLineFile(LegacyRecordFile(folder, entry, kLegacyRecordExtension), contact)) {
        return 0;  // a name the file system will not take, which the CSV import reports
    }
    fuzz::CheckLegacyImport(text, program, entry, folder, LegacyRelease::V2_1, mode);
    return 0;
}
