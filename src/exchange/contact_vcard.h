#pragma once

#include "storage/database_text.h"
#include "storage/record_progress.h"
#include "storage/result.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace plendra {

// The UID of an exported contact: the same for every export of the same record number.
std::string ContactUid(std::string_view number);

// Every contact as a vCard 3.0 (UTF-8, CR LF, lines folded at 75 octets, texts escaped): the
// names as N and FN, the telephone, mobile and fax as TEL of the types VOICE, CELL and FAX, the
// address with the postal index and the work address as ADR of the types HOME and WORK,
// e-mail, the web address as URL with "http://" in front, note, organisation, position,
// birthday, the messengers as X-ICQ, X-AIM, X-PLENDRA-AOL and X-YAHOO, the additional
// informations and the main-field code as X-PLENDRA- properties, the group as CATEGORIES.
std::string ExportVCards(const DatabaseText& text);

// Reads the cards of a vCard file (3.0, and the usual lines of 2.1 and 4.0) and appends each
// as a new contact, in the file's order, through the editor's append, after the editor's
// checks with their messages and the one door of field text (nothing is appended when one
// fails; the message names fileName and the card). A group not yet in the groups list joins
// it; the list is written once. A second telephone of the same kind, e-mail or address is kept
// after ", " in the same field. The URL loses one "http://" in front, as the editor stores it.
// Refused with "Файл не содержит ни одного контакта vCard." when it holds no card, and when
// what it wrote would leave a broken structure (CheckImportedStructure). How many contacts
// were added: all, or those before the one where progress stopped the import (they stay
// appended); on an error the caller undoes the change (the counter may have moved).
Result<int> ImportVCards(DatabaseText& text, std::string_view file, std::string_view fileName,
                         const std::filesystem::path& counterBase,
                         const RecordProgress& progress = {});

}  // namespace plendra
