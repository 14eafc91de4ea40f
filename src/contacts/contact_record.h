#pragma once

#include "storage/blocks.h"
#include "storage/database_text.h"
#include "storage/record_rows.h"
#include "storage/result.h"

#include <array>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace plendra {

// The contact block: 26 lines, each field one line at a fixed offset from the tag line
// "<contact>". Every reader and writer of contacts (the editor, the searches, the importers)
// addresses the fields by these offsets.
namespace contact {
inline constexpr std::size_t kTag = 0;
inline constexpr std::size_t kNumber = 1;
inline constexpr std::size_t kMainField = 2;  // the offset of the field the list shows
inline constexpr std::size_t kSurname = 3;
inline constexpr std::size_t kFirstName = 4;
inline constexpr std::size_t kPatronymic = 5;
inline constexpr std::size_t kTelephone = 6;
inline constexpr std::size_t kMobile = 7;
inline constexpr std::size_t kFax = 8;
inline constexpr std::size_t kAddress = 9;
inline constexpr std::size_t kWorkAddress = 10;
inline constexpr std::size_t kEmail = 11;
inline constexpr std::size_t kWebAddress = 12;  // as typed after the fixed "http://"
inline constexpr std::size_t kNote = 13;
inline constexpr std::size_t kOrganisation = 14;
inline constexpr std::size_t kPosition = 15;
inline constexpr std::size_t kIcq = 16;
inline constexpr std::size_t kAim = 17;
inline constexpr std::size_t kAol = 18;
inline constexpr std::size_t kYahoo = 19;
inline constexpr std::size_t kIndex = 20;
inline constexpr std::size_t kBirthDate = 21;  // "ДД.ММ.ГГГГ" or empty
inline constexpr std::size_t kAdditional1 = 22;
inline constexpr std::size_t kAdditional2 = 23;
inline constexpr std::size_t kGroup = 24;  // a name of the groups list, or empty
inline constexpr std::size_t kClosing = 25;
inline constexpr std::size_t kLines = 26;

// The text fields: lines 3 to 24.
inline constexpr std::size_t kFirstField = kSurname;
inline constexpr std::size_t kLastField = kGroup;
inline constexpr std::size_t kFieldCount = kLastField - kFirstField + 1;

// The fields that can be the main field, by offset; 6 (telephone) unless chosen otherwise.
inline constexpr std::array<std::size_t, 11> kMainFieldCodes = {
    kPatronymic, kTelephone, kMobile, kFax, kAddress, kWorkAddress,
    kEmail,      kIcq,       kAim,    kAol, kYahoo};
inline constexpr std::size_t kDefaultMainField = kTelephone;
}  // namespace contact

// The name of the field at offset (kFirstField to kLastField) in messages: "Фамилия", "Заметка".
std::string_view ContactFieldName(std::size_t offset);

// The content of a contact block: the main-field line and the 22 field lines, as stored.
struct ContactContent {
    std::string mainField = std::to_string(contact::kDefaultMainField);
    std::array<std::string, contact::kFieldCount> fields;

    // The field at offset (kFirstField to kLastField).
    const std::string& Field(std::size_t offset) const {
        return fields.at(offset - contact::kFirstField);
    }
    std::string& Field(std::size_t offset) { return fields.at(offset - contact::kFirstField); }
};

// The main-field code in a stored main-field line: its integer value when that is one of the
// eleven codes, none otherwise.
std::optional<std::size_t> MainFieldCodeOf(std::string_view line);

// The contact at tagLine of a whole block.
ContactContent ContactAt(TextLines lines, std::size_t tagLine);
// The contact of a whole block's lines, its tag line first.
ContactContent ContactOfBlock(std::span<const std::string_view> block);

// Rows of the contacts list in database order: surname, first name, the main field (empty
// when the code is none of the eleven), record number. With a group, only the contacts whose
// group line equals it byte for byte; the empty group is the contacts without a group.
RecordRows ContactRows(const DatabaseText& text,
                       std::optional<std::string_view> group = std::nullopt);

// The entries of the groups list: the lines strictly between the first "<groups>" and the next
// "</groups>"; none when either is missing.
Lines GroupNames(const DatabaseText& text);

// The first contact with number (by its value); none when there is none.
Result<std::optional<ContactContent>> FindContact(const DatabaseText& text, RecordNumber number);

// Every contact in database order; an error for a block that runs past the end.
Result<std::vector<ContactContent>> AllContacts(const DatabaseText& text);

// The tag line of the first contact whose number has the value number, or the line count of
// the text when there is none. An error when a contact on the way has a number that is none.
Result<std::size_t> FindContactLine(const DatabaseText& text, RecordNumber number);

// Removes every contact block with number; how many were removed.
Result<int> DeleteContact(DatabaseText& text, RecordNumber number);

// The editor's checks, in their order: surname and first name present ("Не введены имя или
// фамилия!"); a birth date, when given, 10 characters long ("Дата рождения задана неправильно.
// Формат: ДД.ММ.ГГГГ") with a day of at most 31 and a month of at most 12 ("Дата рождения
// задана неправильно."); a day or month that is missing or no number gives the conversion
// error.
Result<void> ValidateContact(const ContactContent& contact);

// The checks of ValidateContact after the names: those of the birth date.
Result<void> ValidateBirthDate(const ContactContent& contact);

// The parts of a birth date between its dots: runs of dots are one separator, empty parts are
// skipped; the parts keep their leading zeros.
std::vector<std::string> BirthDateParts(std::string_view birthDate);

// Appends the contact block with a number from the counter under counterBase; the number.
Result<RecordNumber> AppendContact(DatabaseText& text, const ContactContent& contact,
                                   const std::filesystem::path& counterBase);

// Saving an edited contact: it takes a new number, the old blocks are removed and the contact
// is appended at the end. On an error the text is unchanged.
Result<RecordNumber> ReplaceContact(DatabaseText& text, RecordNumber oldNumber,
                                    const ContactContent& contact,
                                    const std::filesystem::path& counterBase);

}  // namespace plendra
