/*
 * Turns stored contacts into vCard 3.0 text and vCards into stored contacts. Export writes a card
 * per contact record and puts what standard properties could not give back into X-PLENDRA- ones,
 * which the import reads. Import first reads, converts and checks every card, noting refused ones
 * by their position in the file, and only then replaces or appends records in the database. The
 * groups list follows the records because they bring its new names, and the structure check closes
 * the import.
 */
#include "exchange/contact_vcard.h"

#include "contacts/contact_record.h"
#include "exchange/checked_records.h"
#include "exchange/exchange_text.h"
#include "exchange/vcard_lines.h"
#include "exchange/vcard_records.h"
#include "storage/blocks.h"
#include "storage/cp1251_text.h"
#include "storage/field_text.h"
#include "storage/structure_check.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <unordered_set>
#include <vector>

namespace plendra {
namespace {

constexpr std::string_view kWebPrefix = "http://";
// The stored web address, where the URL does not give it back ("http://" typed in front).
constexpr std::string_view kWebAddressProperty = "X-PLENDRA-WEB-ADDRESS";

// Whether text begins with a scheme and "://" ("https://", "ftp://"), as an address does that
// was typed whole.
bool HasScheme(std::string_view text) {
    // The first test also covers an empty text, so text[0] exists when it is read. A "://" further
    // inside an address does not count: a "/" or "?" before it fails the character test below.
    const std::size_t colon = text.find("://");
    if (colon == 0 || colon == std::string_view::npos ||
        !std::isalpha(static_cast<unsigned char>(text[0]))) {
        return false;
    }
    return std::all_of(text.begin(), text.begin() + std::ptrdiff_t(colon), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
    });
}

// The URL of a stored web address: the address as it is when it has its own scheme, else
// after "http://", which the editor leaves out.
std::string UrlOfWebAddress(const std::string& web) {
    return HasScheme(web) ? web : std::string(kWebPrefix) + web;
}

// The web address the editor would store for a URL: without one "http://" in front.
std::string WebAddressOfUrl(std::string url) {
    if (url.compare(0, kWebPrefix.size(), kWebPrefix) == 0) {
        url.erase(0, kWebPrefix.size());
    }
    return url;
}

// The value of a TEL or EMAIL given as a URI (vCard 4.0: "tel:+7...", "mailto:a@b").
std::string WithoutUriScheme(std::string value) {
    for (const std::string_view scheme : {"tel:", "mailto:"}) {
        // The size is tested first because std::equal reads as many characters of value as scheme
        // has. Only value is lowered, the schemes being lower-case already, so "TEL:+7" becomes
        // "+7".
        if (value.size() >= scheme.size() &&
            std::equal(scheme.begin(), scheme.end(), value.begin(), [](char a, char b) {
                return a == std::tolower(static_cast<unsigned char>(b));
            })) {
            value.erase(0, scheme.size());
        }
    }
    return value;
}

// Escaping each field by itself keeps a ";" typed in it apart from the ";" that separates the
// components of N and ADR.
std::string Text(const ContactContent& contact, std::size_t offset) {
    return EscapeVCardText(Cp1251ToUtf8(contact.Field(offset)));
}

// Takes the value already escaped: escaping here would also hit the separators of N and ADR.
void Add(std::string& card, std::string_view name, const std::string& escapedValue) {
    card += FoldedVCardLine(name, escapedValue);
}

void AddIfGiven(std::string& card, std::string_view name, const ContactContent& contact,
                std::size_t offset) {
    if (!contact.Field(offset).empty()) {
        Add(card, name, Text(contact, offset));
    }
}

// "ДД.ММ.ГГГГ" as an ISO date, when the stored birth date has that form.
std::optional<std::string> IsoBirthday(const std::string& birth) {
    // Checks the form alone, not whether the day exists: "05.03.1980" becomes "1980-03-05". A text
    // of another form is exported by ContactVCard under a property of its own.
    if (birth.size() != 10 || birth[2] != '.' || birth[5] != '.') {
        return std::nullopt;
    }
    const std::string day = birth.substr(0, 2);
    const std::string month = birth.substr(3, 2);
    const std::string year = birth.substr(6, 4);
    if (!DigitsValue(day) || !DigitsValue(month) || !DigitsValue(year)) {
        return std::nullopt;
    }
    return year + "-" + month + "-" + day;
}

}  // namespace

std::string ContactVCard(std::string_view number, const ContactContent& contact,
                         RecordIdentities& identities) {
    using namespace contact;
    std::string card = "BEGIN:VCARD\r\nVERSION:3.0\r\n";
    // The UID lets a later import find this record through KnownNumber and update it instead of
    // adding a second one.
    Add(card, "UID", EscapeVCardText(ExportedUid(identities, RecordKind::Contact, number)));
    // N has five components; the last two, prefixes and suffixes, have no field here and stay
    // empty.
    Add(card, "N",
        Text(contact, kSurname) + ";" + Text(contact, kFirstName) + ";" +
            Text(contact, kPatronymic) + ";;");
    // Joined unescaped from the parts that are given and escaped once at the end, so a missing
    // first name leaves no double space.
    std::string formatted;
    for (const std::size_t offset : {kSurname, kFirstName, kPatronymic}) {
        if (!contact.Field(offset).empty()) {
            formatted += (formatted.empty() ? "" : " ") + Cp1251ToUtf8(contact.Field(offset));
        }
    }
    Add(card, "FN", EscapeVCardText(formatted));
    AddIfGiven(card, "TEL;TYPE=VOICE", contact, kTelephone);
    AddIfGiven(card, "TEL;TYPE=CELL", contact, kMobile);
    AddIfGiven(card, "TEL;TYPE=FAX", contact, kFax);
    // ADR has seven components. The whole address goes into the third, the street, and the index
    // into the sixth, where FieldsOfCard looks for it; an index without an address still gets a
    // line.
    if (!contact.Field(kAddress).empty() || !contact.Field(kIndex).empty()) {
        Add(card, "ADR;TYPE=HOME",
            ";;" + Text(contact, kAddress) + ";;;" + Text(contact, kIndex) + ";");
    }
    if (!contact.Field(kWorkAddress).empty()) {
        Add(card, "ADR;TYPE=WORK", ";;" + Text(contact, kWorkAddress) + ";;;;");
    }
    AddIfGiven(card, "EMAIL;TYPE=INTERNET", contact, kEmail);
    if (const std::string web = Cp1251ToUtf8(contact.Field(kWebAddress)); !web.empty()) {
        const std::string url = UrlOfWebAddress(web);
        Add(card, "URL", EscapeVCardText(url));
        if (WebAddressOfUrl(url) != web) {
            Add(card, kWebAddressProperty, EscapeVCardText(web));
        }
    }
    AddIfGiven(card, "NOTE", contact, kNote);
    AddIfGiven(card, "ORG", contact, kOrganisation);
    AddIfGiven(card, "TITLE", contact, kPosition);
    const std::string& birth = contact.Field(kBirthDate);
    if (const std::optional<std::string> iso = IsoBirthday(birth)) {
        Add(card, "BDAY", *iso);
    } else if (!birth.empty()) {
        Add(card, "X-PLENDRA-BIRTHDAY", Text(contact, kBirthDate));
    }
    AddIfGiven(card, "X-ICQ", contact, kIcq);
    AddIfGiven(card, "X-AIM", contact, kAim);
    AddIfGiven(card, "X-PLENDRA-AOL", contact, kAol);
    AddIfGiven(card, "X-YAHOO", contact, kYahoo);
    AddIfGiven(card, "X-PLENDRA-ADDI1", contact, kAdditional1);
    AddIfGiven(card, "X-PLENDRA-ADDI2", contact, kAdditional2);
    // Written even when empty, unlike its neighbours; ContactOfCard falls back to the default
    // unless the text is a number.
    Add(card, "X-PLENDRA-MAIN-FIELD", EscapeVCardText(Cp1251ToUtf8(contact.mainField)));
    // A comma in the group name is escaped, so the import, which splits at commas, gets the name
    // back as one part.
    AddIfGiven(card, "CATEGORIES", contact, kGroup);
    card += "END:VCARD\r\n";
    return card;
}

namespace {

bool HasType(const VCardProperty& property, std::string_view type) {
    return std::find(property.types.begin(), property.types.end(), type) != property.types.end();
}

// A value for a field that may already hold one: a second telephone, e-mail or address
// follows the first after ", ".
void Put(std::string& field, const std::string& value) {
    // An empty value must not add a separator, or Joined would turn missing address parts into
    // stray commas.
    if (value.empty()) {
        return;
    }
    field += (field.empty() ? "" : ", ") + value;
}

std::string Joined(const std::vector<std::string>& parts) {
    std::string joined;
    for (const std::string& part : parts) {
        Put(joined, part);
    }
    return joined;
}

// "ДД.ММ.ГГГГ" of a vCard date: "1980-03-05", "19800305", either followed by a time.
std::optional<std::string> StoredBirthday(std::string_view value) {
    // Hyphens are dropped and the rest must be eight digits, year first: "1980-03-05T00:00" gives
    // "19800305" and then "05.03.1980". A date without a year ("--0305") has too few digits.
    // Whether the date exists is left to ValidateBirthDate.
    std::string digits;
    for (const char c : value.substr(0, value.find('T'))) {
        if (c >= '0' && c <= '9') {
            digits += c;
        } else if (c != '-') {
            return std::nullopt;
        }
    }
    if (digits.size() != 8 || value.substr(0, 2) == "--") {
        return std::nullopt;
    }
    return digits.substr(6, 2) + "." + digits.substr(4, 2) + "." + digits.substr(0, 4);
}

// The contact of a card in UTF-8 fields, before conversion.
struct CardFields {
    std::string mainField;
    std::array<std::string, contact::kFieldCount> fields;
    // Offsets count from the start of a stored record while the array starts at kFirstField; at()
    // throws for an offset outside the fields.
    std::string& Field(std::size_t offset) { return fields.at(offset - contact::kFirstField); }
};

// Properties may come in any order, so whatever depends on another property waits in an optional
// and is settled after the loop.
CardFields FieldsOfCard(const VCard& card) {
    using namespace contact;
    CardFields read;
    std::optional<std::string> postalCode;
    std::optional<std::string> workPostalCode;
    std::optional<std::string> storedWebAddress;
    std::optional<std::string> firstUrl;
    std::optional<std::string> formattedName;
    bool named = false;
    for (const VCardProperty& property : card) {
        const std::string& name = property.name;
        if (name == "FN") {
            formattedName = UnescapeVCardText(property.value);
        } else if (name == "N") {
            named = true;
            std::vector<std::string> parts = SplitVCardValue(property.value, ';');
            // Drops prefixes and suffixes and pads a short N with empty parts, so the indexes
            // below hold for any card.
            parts.resize(3);
            read.Field(kSurname) = parts[0];
            read.Field(kFirstName) = parts[1];
            read.Field(kPatronymic) = parts[2];
        } else if (name == "TEL") {
            // CELL is tested first, so a number marked both CELL and FAX is a mobile one; a number
            // with neither type counts as a telephone.
            const std::size_t offset = HasType(property, "CELL")  ? kMobile
                                       : HasType(property, "FAX") ? kFax
                                                                  : kTelephone;
            Put(read.Field(offset), WithoutUriScheme(UnescapeVCardText(property.value)));
        } else if (name == "ADR") {
            std::vector<std::string> parts = SplitVCardValue(property.value, ';');
            // Pads a shortened ADR, so that parts[6] exists even when the card stops after the
            // street.
            parts.resize(7);
            // Post office box, extended address, street, locality, region, postal code,
            // country: the postal code goes to the index, the rest is one address line.
            const std::string line =
                Joined({parts[0], parts[1], parts[2], parts[3], parts[4], parts[6]});
            const bool work = HasType(property, "WORK");
            Put(read.Field(work ? kWorkAddress : kAddress), line);
            std::optional<std::string>& code = work ? workPostalCode : postalCode;
            // Only the first postal code of each kind is kept: a second address is joined to the
            // first, but codes are not.
            if (!parts[5].empty() && !code) {
                code = parts[5];
            }
        } else if (name == "EMAIL") {
            Put(read.Field(kEmail), WithoutUriScheme(UnescapeVCardText(property.value)));
        } else if (name == "URL") {
            const std::string url = UnescapeVCardText(property.value);
            // value_or keeps the first URL once it is set; the comparison after the loop needs it
            // unmixed with later ones.
            firstUrl = firstUrl.value_or(url);
            Put(read.Field(kWebAddress), WebAddressOfUrl(url));
        } else if (name == kWebAddressProperty) {
            storedWebAddress = UnescapeVCardText(property.value);
        } else if (name == "NOTE") {
            Put(read.Field(kNote), UnescapeVCardText(property.value));
        } else if (name == "ORG") {
            Put(read.Field(kOrganisation), Joined(SplitVCardValue(property.value, ';')));
        } else if (name == "TITLE") {
            Put(read.Field(kPosition), UnescapeVCardText(property.value));
        } else if (name == "BDAY") {
            if (const std::optional<std::string> birth = StoredBirthday(property.value)) {
                // Assigned without a test, so BDAY wins over X-PLENDRA-BIRTHDAY whichever comes
                // first.
                read.Field(kBirthDate) = *birth;
            }
        } else if (name == "X-PLENDRA-BIRTHDAY" && read.Field(kBirthDate).empty()) {
            read.Field(kBirthDate) = UnescapeVCardText(property.value);
        } else if (name == "X-ICQ") {
            Put(read.Field(kIcq), UnescapeVCardText(property.value));
        } else if (name == "X-AIM") {
            Put(read.Field(kAim), UnescapeVCardText(property.value));
        } else if (name == "X-PLENDRA-AOL") {
            Put(read.Field(kAol), UnescapeVCardText(property.value));
        } else if (name == "X-YAHOO") {
            Put(read.Field(kYahoo), UnescapeVCardText(property.value));
        } else if (name == "X-PLENDRA-ADDI1") {
            Put(read.Field(kAdditional1), UnescapeVCardText(property.value));
        } else if (name == "X-PLENDRA-ADDI2") {
            Put(read.Field(kAdditional2), UnescapeVCardText(property.value));
        } else if (name == "X-PLENDRA-MAIN-FIELD") {
            read.mainField = UnescapeVCardText(property.value);
        } else if (name == "CATEGORIES" && read.Field(kGroup).empty()) {
            // A contact has one group, so the first category is taken and the others are left out.
            read.Field(kGroup) = SplitVCardValue(property.value, ',').front();
        }
    }
    // There is one index field for two addresses: the home code goes first, and the work code
    // serves only when no home address brought one.
    read.Field(kIndex) = postalCode ? *postalCode : workPostalCode.value_or("");
    // A card without N (vCard 4.0 requires only FN): the formatted name is the first name.
    if (!named && formattedName) {
        read.Field(kFirstName) = *formattedName;
    }
    // The stored address only as long as the URL is still the one exported from it.
    if (storedWebAddress && firstUrl == UrlOfWebAddress(*storedWebAddress)) {
        // If another program changed the URL, the comparison fails and the address taken from the
        // new URL stands.
        read.Field(kWebAddress) = *storedWebAddress;
    }
    return read;
}

}  // namespace

// An empty result means the card has no identity, and the import adds it as a new contact.
std::string UidOfCard(const VCard& card) {
    for (const VCardProperty& property : card) {
        if (property.name == "UID") {
            return UnescapeVCardText(property.value);
        }
    }
    return {};
}

// The character set is tested before any conversion, and one unsupported property refuses the
// whole card, even if no field would use it.
Result<ContactContent> ContactOfCard(const VCard& card) {
    for (const VCardProperty& property : card) {
        if (!property.unknownCharset.empty()) {
            return Refusal("Кодировка " + property.unknownCharset + " не поддерживается.");
        }
    }
    CardFields read = FieldsOfCard(card);
    ContactContent contact;
    for (std::size_t i = 0; i < contact::kFieldCount; ++i) {
        // The field name goes along so that a refusal can tell the user which field did not fit.
        const Result<std::string> field =
            StorableField(read.fields[i], ContactFieldName(contact::kFirstField + i));
        if (!field) {
            return field.Error();
        }
        contact.fields[i] = *field;
    }
    // A main-field line is a number; anything else is the editor's default.
    if (DigitsValue(read.mainField)) {
        contact.mainField = read.mainField;
    }
    // One of the two names is enough to keep a card (the editor asks for the other when the
    // contact is next edited).
    if (contact.Field(contact::kSurname).empty() && contact.Field(contact::kFirstName).empty()) {
        return Refusal("Не введены имя или фамилия!");
    }
    if (const Result<void> valid = ValidateBirthDate(contact); !valid) {
        return valid.Error();
    }
    return contact;
}

std::string ExportVCards(const DatabaseText& text, RecordIdentities& identities) {
    std::string file;
    ForEachRecord(text, RecordKind::Contact, [&](std::size_t tagLine) {
        // Skips a record whose lines would run past the end of the text; a last record ending
        // exactly there is still exported.
        if (tagLine + contact::kLines <= text.Size()) {
            file += ContactVCard(text.Line(tagLine + contact::kNumber),
                                 ContactAt(text.Lines(), tagLine), identities);
        }
    });
    return file;
}

// identities is a copy, so forgetting stale entries does not reach the caller's. An error returned
// once writing has begun leaves the earlier records in text; nothing here takes them back.
Result<VCardImport> ImportVCards(DatabaseText& text, std::string_view file,
                                 std::string_view fileName,
                                 const std::filesystem::path& counterBase,
                                 RecordIdentities identities, const RecordProgress& progress) {
    identities.ForgetStale(text);
    // Each card is checked as it is read, and only its stored lines are kept.
    CheckedRecords contacts;
    VCardImport imported;
    int cards = 0;
    ForEachVCard(file, [&](const VCard& card) {
        // Counts refused cards too, so the number in the report is the card's place in the file.
        const std::string name = "контакт " + std::to_string(++cards);
        const Result<ContactContent> contact = ContactOfCard(card);
        if (!contact) {
            imported.outcome.passedOver.push_back({name, contact.Error().message});
            return true;
        }
        // The main field goes first and the others follow in stored order; the group lookup in the
        // second pass relies on this layout.
        Lines fields{contact->mainField};
        fields.insert(fields.end(), contact->fields.begin(), contact->fields.end());
        contacts.Add(RecordKind::Contact, fields, false, UidOfCard(card));
        return true;
    });
    // Tests cards read, not contacts kept: a file whose cards were all refused goes on and reports
    // them.
    if (cards == 0) {
        return Refusal("Файл не содержит ни одного контакта vCard.");
    }
    // Taken before the first write, so that the structure check at the end is given the point
    // where this import began.
    const DatabaseText::WriteMark mark = text.MarkWrites();
    // The groups list is written once, with every group new to it in the order the contacts
    // bring them.
    Lines groups = GroupNames(text);
    // The set answers whether a group is known, while groups keeps the order in which the list is
    // written.
    std::unordered_set<std::string> listed(groups.begin(), groups.end());
    const std::size_t listedBefore = groups.size();
    const int total = int(contacts.Size());
    // Counts updated contacts as well as new ones, since it is also the progress shown against
    // total.
    int& added = imported.contacts;
    for (std::size_t i = 0; i < contacts.Size(); ++i) {
        // Stopping keeps the contacts written so far; their groups are still saved and the
        // structure still checked.
        if (!GoOn(progress, added, total)) {
            break;
        }
        const Lines fields = contacts.Fields(i);
        // The main-field line comes first, then the fields from the surname on.
        const std::string& group = fields.at(1 + contact::kGroup - contact::kFirstField);
        if (!group.empty() && listed.insert(group).second) {
            groups.push_back(group);
        }
        const std::optional<RecordNumber> known =
            KnownNumber(identities, RecordKind::Contact, contacts.Uid(i));
        const Result<RecordNumber> number =
            known ? ReplaceRecord(text, RecordKind::Contact, *known, fields, counterBase)
                  : AppendNewRecord(text, RecordKind::Contact, fields, counterBase);
        if (!number) {
            return number.Error();
        }
        // A known record was found by this very UID, so only a new one needs it noted.
        if (!known) {
            NoteImportedUid(text, RecordKind::Contact, *number, contacts.Uid(i));
        }
        imported.outcome.updated += known ? 1 : 0;
        ++added;
    }
    if (groups.size() > listedBefore) {
        if (const Result<void> rewritten = SaveListNames(text, ListKind::Groups, groups);
            !rewritten) {
            return rewritten.Error();
        }
    }
    if (const Result<void> sound = CheckImportedStructure(text, mark, fileName); !sound) {
        return sound.Error();
    }
    return imported;
}

std::string VCardImportText(const VCardImport& imported) {
    // The second figure is the new contacts: 12 imported with 5 updated gives 7.
    return ImportReportText("Импортировано контактов: " + std::to_string(imported.contacts),
                            imported.contacts - imported.outcome.updated, imported.outcome);
}

}  // namespace plendra
