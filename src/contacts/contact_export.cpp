/*
 * Turns the contacts of the database text into one semicolon-separated byte string and puts it in
 * a file below a given folder. The bytes are complete before the disk is touched, so a text that
 * cannot be read leaves folder and file as they were.
 */
#include "contacts/contact_export.h"

#include "contacts/contact_record.h"
#include "storage/line_file.h"

#include <system_error>

namespace plendra {

std::filesystem::path ContactsCsvPath(const std::filesystem::path& base) {
    return base / "export" / "contacts" / "exported.csv";
}

Result<std::string> ContactsCsvBytes(const DatabaseText& text) {
    const Result<std::vector<ContactContent>> contacts = AllContacts(text);
    if (!contacts) {
        return contacts.Error();
    }
    Lines lines;
    lines.reserve(contacts->size());
    for (const ContactContent& contact : *contacts) {
        std::string line;
        for (const std::string& field : contact.fields) {
            // Compares addresses, not values, so a field that equals the surname still gets its
            // separator; 22 fields give 21 semicolons.
            if (&field != &contact.fields.front()) {
                line += ';';
            }
            line += field;
        }
        lines.push_back(std::move(line));
    }
    return JoinLines(lines);
}

Result<void> ExportContactsCsv(const DatabaseText& text,
                               const std::filesystem::path& programFolder) {
    const Result<std::string> bytes = ContactsCsvBytes(text);
    if (!bytes) {
        return bytes.Error();
    }
    const std::filesystem::path file = ContactsCsvPath(programFolder);
    std::error_code failure;
    // With an error code passed, a folder that exists is no failure, and a real failure becomes a
    // returned message instead of an exception.
    std::filesystem::create_directories(file.parent_path(), failure);
    if (failure) {
        return Failure("Не удалось создать папку " + DisplayPath(file.parent_path()) + ": " +
                       failure.message());
    }
    return WriteFileAtomically(file, *bytes, {.links = LinkTrust::Own});
}

}  // namespace plendra
