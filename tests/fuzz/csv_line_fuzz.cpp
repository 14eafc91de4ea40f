// One line of a CSV import: whatever it holds, it makes a contact file of exactly 30 lines with
// the telephone as main field, none of them holding a line break, and a list entry that stays a
// plain file name inside the contacts folder.

#include "fuzz_check.h"
#include "import/csv_import.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The import reads its lines split at line ends, so no line holds one.
    std::string line(reinterpret_cast<const char*>(data), size);
    std::replace(line.begin(), line.end(), '\r', ' ');
    std::replace(line.begin(), line.end(), '\n', ' ');
    const plendra::Lines contact = plendra::CsvContactLines(line);
    FUZZ_CHECK(contact.size() == 30);
    FUZZ_CHECK(contact[21] == "3");
    for (const std::string& field : contact) {
        FUZZ_CHECK(field.find_first_of("\r\n") == std::string::npos);
    }
    const std::string entry = plendra::CsvContactEntry(contact);
    FUZZ_CHECK(entry.find('/') == std::string::npos);
    FUZZ_CHECK(entry.find('\\') == std::string::npos);
    FUZZ_CHECK(entry != "." && entry != "..");
    return 0;
}
