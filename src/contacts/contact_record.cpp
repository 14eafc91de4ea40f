/*
 * Maps contacts between their in-memory form and the fixed-length blocks of the database text,
 * where a field is found by its offset from the tag line. Reading goes through one template that
 * is handed a way to fetch a line by offset, so a block inside the text and a block on its own are
 * read in the same field order; writing flattens a contact in that order too. Finding, removing
 * and appending are left to the shared record functions, which are told the record kind. The birth
 * date check splits a date with the same function that other code uses to take it apart.
 */
#include "contacts/contact_record.h"

#include "records/record_reading.h"
#include "storage/integer_text.h"
#include "storage/line_file.h"

#include <algorithm>

namespace plendra {

namespace {

constexpr std::size_t kBirthDateLength = 10;

// Has the shape FindContent and AllContents call for; the length is ignored because the offsets
// within a contact are fixed.
ContactContent ReadContactBlock(TextLines lines, std::size_t tagLine, std::size_t /*length*/) {
    return ContactAt(lines, tagLine);
}

// The lines at offsets 2 to 24 in block order, 1 + 22 = 23 of them. Tag, number and closing line
// are not among them.
Lines FieldsOf(const ContactContent& contact) {
    Lines fields;
    fields.reserve(contact.fields.size() + 1);
    fields.push_back(contact.mainField);
    fields.insert(fields.end(), contact.fields.begin(), contact.fields.end());
    return fields;
}

// The contact whose block's line at offset is at(offset).
template <typename LineAt>
ContactContent ContactOf(const LineAt& at) {
    ContactContent contact;
    contact.mainField = at(contact::kMainField);
    // Field takes block offsets as well, so offset 3 lands in fields[0] and offset 24, the
    // inclusive end, in fields[21].
    for (std::size_t offset = contact::kFirstField; offset <= contact::kLastField; ++offset) {
        contact.Field(offset) = at(offset);
    }
    return contact;
}

}  // namespace

std::string_view ContactFieldName(std::size_t offset) {
    // The position here is the offset minus 3, so the order must follow the offsets in namespace
    // contact: the note, offset 13, is entry 10. An offset below 3 wraps to a huge index and, like
    // one above 24, makes at() throw.
    static constexpr std::array<std::string_view, contact::kFieldCount> kNames = {
        "Фамилия",
        "Имя",
        "Отчество",
        "Телефон",
        "Мобильный телефон",
        "Факс",
        "Адрес",
        "Рабочий адрес",
        "E-mail",
        "Веб-адрес",
        "Заметка",
        "Организация",
        "Должность",
        "ICQ",
        "AIM",
        "AOL",
        "Yahoo!",
        "Индекс",
        "Дата рождения",
        "Дополнительная информация 1",
        "Дополнительная информация 2",
        "Группа"};
    return kNames.at(offset - contact::kFirstField);
}

std::optional<std::size_t> MainFieldCodeOf(std::string_view line) {
    const std::optional<long long> value = TryParseInteger(line);
    if (!value) {
        return std::nullopt;
    }
    const auto& codes = contact::kMainFieldCodes;
    // A negative value wraps in this cast, and the sign test below keeps it from counting as a
    // code whatever it wraps to. A line "6" gives 6; a line "3" gives none, since the surname is
    // not in the list.
    const auto code = std::find(codes.begin(), codes.end(), std::size_t(*value));
    if (*value < 0 || code == codes.end()) {
        return std::nullopt;
    }
    return *code;
}

// Reads as far as tagLine + 24 without a check of its own, so the caller must already know that
// the block is whole.
ContactContent ContactAt(TextLines lines, std::size_t tagLine) {
    return ContactOf([&](std::size_t offset) { return lines[tagLine + offset]; });
}

// The highest index read is 24, so the span needs at least 25 lines.
ContactContent ContactOfBlock(std::span<const std::string_view> block) {
    return ContactOf([&](std::size_t offset) { return block[offset]; });
}

RecordRows ContactRows(const DatabaseText& text, std::optional<std::string_view> group) {
    RecordRows rows;
    ReserveRows(rows, text, RecordKind::Contact, 3, 48);
    const TextLines lines = text.Lines();
    ForEachWholeRecordFetchedAhead(
        text, RecordKind::Contact, TagsOf(RecordKind::Contact).fixedLength,
        [&](std::size_t tagLine, std::size_t) {
            if (group && lines[tagLine + contact::kGroup] != *group) {
                return;
            }
            // The code is itself an offset: with "7" in the main-field line, the third column
            // shows line tagLine + 7, the mobile number.
            const std::optional<std::size_t> code =
                MainFieldCodeOf(lines[tagLine + contact::kMainField]);
            rows.Add({lines[tagLine + contact::kSurname], lines[tagLine + contact::kFirstName],
                      code ? std::string_view(lines[tagLine + *code]) : std::string_view()},
                     lines[tagLine + contact::kNumber]);
        });
    return rows;
}

Lines GroupNames(const DatabaseText& text) {
    // A reading error becomes an empty list, so a caller cannot tell a missing groups list from
    // one without entries.
    Result<Lines> names = ReadListBlock(text, ListKind::Groups);
    return names ? std::move(names).Value() : Lines();
}

Result<std::optional<ContactContent>> FindContact(const DatabaseText& text, RecordNumber number) {
    return FindContent(text, RecordKind::Contact, number, ReadContactBlock);
}

Result<std::vector<ContactContent>> AllContacts(const DatabaseText& text) {
    return AllContents(text, RecordKind::Contact, ReadContactBlock);
}

Result<std::size_t> FindContactLine(const DatabaseText& text, RecordNumber number) {
    const Result<std::optional<std::size_t>> found = FindRecord(text, RecordKind::Contact, number);
    if (!found) {
        return found.Error();
    }
    // The line count is one past the last line, so a caller must compare with it before using the
    // result as an index.
    return found->value_or(text.Size());
}

Result<int> DeleteContact(DatabaseText& text, RecordNumber number) {
    return DeleteRecord(text, RecordKind::Contact, number);
}

std::vector<std::string> BirthDateParts(std::string_view birthDate) {
    return SplitParts(birthDate, '.');
}

Result<void> ValidateContact(const ContactContent& contact) {
    if (contact.Field(contact::kSurname).empty() || contact.Field(contact::kFirstName).empty()) {
        return Refusal("Не введены имя или фамилия!");
    }
    return ValidateBirthDate(contact);
}

Result<void> ValidateBirthDate(const ContactContent& contact) {
    const std::string& birth = contact.Field(contact::kBirthDate);
    if (birth.empty()) {
        return {};
    }
    // The length is tested before the parts, so "1.2.1990" with its 8 characters is refused for
    // its format although its numbers are in range.
    if (birth.size() != kBirthDateLength) {
        return Refusal("Дата рождения задана неправильно. Формат: ДД.ММ.ГГГГ");
    }
    const std::vector<std::string> parts = BirthDateParts(birth);
    // A missing part is parsed as empty text. Ten dots pass the length check but have no parts,
    // and so end in the conversion error of the day.
    const auto part = [&](std::size_t index) -> Result<long long> {
        return ParseInteger(index < parts.size() ? std::string_view(parts[index]) : "");
    };
    const Result<long long> day = part(0);
    if (!day) {
        return day.Error();
    }
    // The day is judged before the month is parsed: "32.xx.1990" is refused for its day and the
    // month's conversion error is never reached.
    if (*day > 31) {
        return Refusal("Дата рождения задана неправильно.");
    }
    const Result<long long> month = part(1);
    if (!month) {
        return month.Error();
    }
    if (*month > 12) {
        return Refusal("Дата рождения задана неправильно.");
    }
    return {};
}

Result<RecordNumber> AppendContact(DatabaseText& text, const ContactContent& contact,
                                   const std::filesystem::path& counterBase) {
    return AppendNewRecord(text, RecordKind::Contact, FieldsOf(contact), counterBase);
}

// The old number does not survive the edit, so whoever holds oldNumber must go on with the
// returned one.
Result<RecordNumber> ReplaceContact(DatabaseText& text, RecordNumber oldNumber,
                                    const ContactContent& contact,
                                    const std::filesystem::path& counterBase) {
    return ReplaceRecord(text, RecordKind::Contact, oldNumber, FieldsOf(contact), counterBase);
}

}  // namespace plendra
