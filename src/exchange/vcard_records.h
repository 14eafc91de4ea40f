#pragma once

#include "contacts/contact_record.h"
#include "exchange/vcard_lines.h"
#include "storage/result.h"

#include <string>

namespace plendra {

// The records of parsed vCard cards as the database holds them.

// The contact of a card, through the door of field text and the editor's checks with their
// messages: one of surname and first name (a card without N takes its FN as the first name), a
// birth date the editor takes; a card in a CHARSET the program cannot read is refused
// ("Кодировка <name> не поддерживается.").
Result<ContactContent> ContactOfCard(const VCard& card);

// The UID of a card, empty without one.
std::string UidOfCard(const VCard& card);

}  // namespace plendra
