#pragma once

#include "contacts/contact_record.h"
#include "exchange/import_report.h"
#include "storage/database_text.h"
#include "storage/record_identities.h"
#include "storage/record_progress.h"
#include "storage/result.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace plendra {

// Every contact as a vCard 3.0 (UTF-8, CR LF, lines folded at 75 octets, texts escaped) with
// the UID identities have for it (minted there for a contact without one): the
// names as N and FN, the telephone, mobile and fax as TEL of the types VOICE, CELL and FAX, the
// address with the postal index and the work address as ADR of the types HOME and WORK,
// e-mail, the web address as URL (with "http://" in front unless it has a scheme of its own,
// and the stored address in X-PLENDRA-WEB-ADDRESS where the URL would not give it back),
// note, organisation, position, birthday, the messengers as X-ICQ, X-AIM, X-PLENDRA-AOL and
// X-YAHOO, the additional informations and the main-field code as X-PLENDRA- properties, the
// group as CATEGORIES (escaped).
std::string ExportVCards(const DatabaseText& text, RecordIdentities& identities);
// The card of one contact, as that file holds it.
std::string ContactVCard(std::string_view number, const ContactContent& contact,
                         RecordIdentities& identities);

// What an import took.
struct VCardImport {
    int contacts = 0;
    ImportTally outcome;
};

// Reads the cards of a vCard file (3.0, and the usual lines of 2.1 and 4.0) and appends each
// as a new contact, in the file's order, through the editor's append, after the editor's
// checks with their messages and the one door of field text. A card that fails is passed over
// and listed with the message ("контакт 3"); the others are imported. A card whose UID
// identities give to a contact of the database replaces it (counted as updated) and keeps the
// UID; a new contact keeps the UID its card came with. A card needs one of
// surname and first name (a card without N takes its FN as the first name). A group not yet in
// the groups list joins it; the list is written once. A second telephone of the same kind,
// e-mail or address is kept after ", " in the same field; "tel:" and "mailto:" in front of
// them are left out. The URL loses one "http://" in front, as the editor stores it. A 2.1
// CHARSET of Windows-1251, KOI8-R or UTF-8 is read; a card in another is passed over
// ("Кодировка <name> не поддерживается."). Refused with "Файл не содержит ни одного контакта
// vCard." when it holds no card, and when what it wrote would leave a broken structure
// (CheckImportedStructure). When progress stops the import, the contacts added before stay
// and are counted; on an error the caller undoes the change (the counter may have moved).
Result<VCardImport> ImportVCards(DatabaseText& text, std::string_view file,
                                 std::string_view fileName,
                                 const std::filesystem::path& counterBase,
                                 RecordIdentities identities = {},
                                 const RecordProgress& progress = {});

// The result text of an import: "Импортировано контактов: N; добавлено ...".
std::string VCardImportText(const VCardImport& imported);

}  // namespace plendra
