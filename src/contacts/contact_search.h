#pragma once

#include "contacts/contact_record.h"
#include "storage/database_text.h"
#include "storage/record_rows.h"

#include <array>
#include <cstddef>
#include <string_view>
#include <vector>

namespace plendra {

// The fields the extended search can look in, by offset, in the order of its choices: every
// text field but the note and the group.
inline constexpr std::array<std::size_t, 20> kSearchableContactFields = {
    contact::kSurname, contact::kFirstName,  contact::kPatronymic,   contact::kTelephone,
    contact::kMobile,  contact::kFax,        contact::kAddress,      contact::kWorkAddress,
    contact::kEmail,   contact::kWebAddress, contact::kOrganisation, contact::kPosition,
    contact::kIcq,     contact::kAim,        contact::kAol,          contact::kYahoo,
    contact::kIndex,   contact::kBirthDate,  contact::kAdditional1,  contact::kAdditional2};

// Whether a stored value matches the query: equal to it when whole, otherwise beginning with
// it (an empty query begins every value). Byte for byte: letter case counts, nothing is trimmed.
bool ContactValueMatches(std::string_view value, std::string_view query, bool whole);

// The contacts whose field at offset matches the query, in database order: surname, first
// name, record number.
std::vector<RecordRow> SearchContacts(const DatabaseText& text, std::size_t offset,
                                      std::string_view query, bool whole);

}  // namespace plendra
