/*
 * Translates between the records of the local database and the iCalendar or vCard bodies kept on a
 * server. RecordOfBody imports a body into an ItemRecord and ExportedBody writes one out; the
 * hashes, field lists and upload bodies are built on these two. UploadBody merges a changed record
 * into the last server body and accepts the merge only if it imports back as the same record.
 * ConflictCopyBody works on the raw lines instead, so that properties the program does not know
 * survive. The functions share no state; what they need comes in as arguments.
 */
#include "sync/item_bodies.h"

#include "calendar/calendar_entry.h"
#include "contacts/contact_record.h"
#include "exchange/contact_vcard.h"
#include "exchange/icalendar.h"
#include "exchange/icalendar_cut.h"
#include "exchange/icalendar_properties.h"
#include "exchange/icalendar_records.h"
#include "exchange/vcard_lines.h"
#include "exchange/vcard_records.h"
#include "records/task_records.h"
#include "storage/cp1251_text.h"
#include "storage/integer_text.h"
#include "sync/body_lines.h"
#include "sync/body_merge.h"

#include <libical/ical.h>
#include <sodium.h>

#include <cstdio>
#include <ctime>
#include <variant>

namespace plendra {
namespace {

using ItemRecord = std::variant<CalendarEntry, TaskContent, ContactContent>;

// As deep as the import lets components nest before it parses a file.
constexpr std::size_t kMostNesting = 16;

// The day a to-do without a due date is due on in the base of a merge: none a record can
// have, so that an edited record sends its due date along.
constexpr CalendarDay kNoDay{0, 0, 0};

constexpr std::string_view kUntitled = "(без названия)";

// FieldHash depends on the order of the lines, so a contact's main field has to stay in front of
// the others.
Lines FieldsOf(const ItemRecord& record) {
    if (const auto* entry = std::get_if<CalendarEntry>(&record)) {
        return CalendarEntryFields(*entry);
    }
    if (const auto* task = std::get_if<TaskContent>(&record)) {
        return TaskFields(*task);
    }
    const ContactContent& contact = std::get<ContactContent>(record);
    Lines fields{contact.mainField};
    fields.insert(fields.end(), contact.fields.begin(), contact.fields.end());
    return fields;
}

// A calendar body parsed, and its item: the first VEVENT or VTODO (of want, when given) that
// is no moved instance of a series, else the first that is one.
struct ParsedCalendar {
    // Owns the whole tree. item points into it, so it may be used only while this object lives.
    ical::Component root;
    icalcomponent* item = nullptr;
};

// item stays null when the body is nested too deep, does not parse or has no record of the wanted
// kind. With want = VEVENT, a body holding a VTODO and then a VEVENT gives the VEVENT; without
// want it gives the VTODO.
ParsedCalendar ParseCalendar(std::string_view body, std::optional<icalcomponent_kind> want) {
    ParsedCalendar parsed;
    // libical frees a parsed tree one call per level: a body nested too deep is never parsed.
    if (CutICalendar(body, kMostNesting).tooDeep) {
        return parsed;
    }
    // The copy supplies the terminating zero that a string_view does not promise and the parser
    // needs.
    parsed.root.reset(icalparser_parse_string(std::string(body).c_str()));
    if (!parsed.root) {
        return parsed;
    }
    icalcomponent* instance = nullptr;
    for (icalcomponent* record : CollectRecords(parsed.root.get())) {
        if (want && icalcomponent_isa(record) != *want) {
            continue;
        }
        if (!icalcomponent_get_first_property(record, ICAL_RECURRENCEID_PROPERTY)) {
            parsed.item = record;
            return parsed;
        }
        // Keeps the first moved instance as a fallback while the search for a series or single
        // item goes on.
        instance = instance ? instance : record;
    }
    parsed.item = instance;
    return parsed;
}

// visit is not called at all when the body has no card, so callers set their result beforehand and
// read it afterwards.
template <typename Visit>
void WithFirstCard(std::string_view body, Visit visit) {
    ForEachVCard(body, [&](const VCard& card) {
        visit(card);
        return false;
    });
}

// Imports the one item that ParseCalendar or WithFirstCard picks; further items in the body are
// ignored. today matters to tasks alone: it goes to TaskOfTodo, while contacts and events do not
// use it.
Result<ItemRecord> RecordOfBody(ItemKind kind, std::string_view body, CalendarDay today) {
    if (kind == ItemKind::Contact) {
        // The outer optional tells a body without a card from a card that failed to convert, which
        // has an error of its own to pass on.
        std::optional<Result<ContactContent>> contact;
        WithFirstCard(body, [&](const VCard& card) { contact = ContactOfCard(card); });
        if (!contact) {
            return Refusal("Элемент не содержит контакта vCard.");
        }
        if (!*contact) {
            return contact->Error();
        }
        return ItemRecord(std::move(contact->Value()));
    }
    const bool todo = kind == ItemKind::Task;
    const ParsedCalendar parsed =
        ParseCalendar(body, todo ? ICAL_VTODO_COMPONENT : ICAL_VEVENT_COMPONENT);
    if (!parsed.item) {
        return Refusal(todo ? "Элемент не содержит задачи."
                            : "Элемент не содержит записи календаря.");
    }
    // The import folds a moved instance into its series; one without its series is no record.
    if (icalcomponent_get_first_property(parsed.item, ICAL_RECURRENCEID_PROPERTY)) {
        return Refusal("Перенесённое повторение без своей серии.");
    }
    if (todo) {
        Result<ImportedTask> task = TaskOfTodo(parsed.item, today);
        if (!task) {
            return task.Error();
        }
        return ItemRecord(std::move(task->task));
    }
    Result<ImportedEntry> entry = EntryOfEvent(parsed.item);
    if (!entry) {
        return entry.Error();
    }
    return ItemRecord(std::move(entry.Value().entry));
}

// tm counts years from 1900 and months from 0, so 124 and 2 become 2024 and 3. gmtime_r gives UTC,
// as the Z written by StampText requires.
UtcStamp StampNow() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    return {utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec};
}

// For 5 March 2024, 07:08:09, this gives 20240305T070809Z.
std::string StampText(const UtcStamp& stamp) {
    char text[32];
    std::snprintf(text, sizeof text, "%04d%02d%02dT%02d%02d%02dZ", stamp.year, stamp.month,
                  stamp.day, stamp.hour, stamp.minute, stamp.second);
    return text;
}

// The record as the export writes it, under uid: a VCALENDAR with its one component, or a card.
Result<std::string> ExportedBody(ItemKind kind, const std::string& number, ItemRecord record,
                                 const std::string& uid, std::string_view zone,
                                 const UtcStamp& stamp) {
    // The writers get the UID through this table, looked up by kind and number. A number that is
    // not an integer leaves the table empty, and uid is then not passed on.
    RecordIdentities identities;
    if (const std::optional<long long> value = TryParseInteger(number)) {
        identities.Set(RecordKindOf(kind), *value, uid);
    }
    if (kind == ItemKind::Contact) {
        return ContactVCard(number, std::get<ContactContent>(record), identities);
    }
    ICalendarWriter writer(stamp, zone, identities);
    if (kind == ItemKind::Task) {
        return writer.Start() + writer.Todo(number, std::get<TaskContent>(record)) +
               ICalendarWriter::End();
    }
    CalendarEntry& entry = std::get<CalendarEntry>(record);
    // An entry imported from a server body has no local number of its own, so it takes the given
    // one. record is passed by value, which leaves the caller's copy unchanged.
    entry.number = number;
    const Result<std::string> event = writer.Event(entry);
    if (!event) {
        return event.Error();
    }
    return writer.Start() + *event + ICalendarWriter::End();
}

// number is the text of the record's number line, exactly as the database has it.
struct FoundRecord {
    std::string number;
    ItemRecord record;
};

// Three outcomes: an error when the text cannot be searched or the block is malformed, an empty
// optional when no record has the number, otherwise the record.
Result<std::optional<FoundRecord>> RecordAt(const DatabaseText& text, ItemKind kind,
                                            RecordNumber number) {
    const RecordKind recordKind = RecordKindOf(kind);
    const Result<std::optional<std::size_t>> tagLine = FindRecord(text, recordKind, number);
    if (!tagLine) {
        return tagLine.Error();
    }
    if (!*tagLine) {
        return std::optional<FoundRecord>();
    }
    const std::size_t tag = **tagLine;
    // The length itself is not used. The check stops a broken block before the readers below index
    // into its lines.
    if (const Result<std::size_t> length = BlockLength(text, recordKind, tag); !length) {
        return length.Error();
    }
    // ContactContent only fills the variant until the switch assigns the real record.
    FoundRecord found{std::string(text.Line(tag + 1)), ContactContent()};
    switch (kind) {
        case ItemKind::Event:
            found.record = CalendarEntryAt(text.Lines(), tag);
            break;
        case ItemKind::Task:
            found.record = ReadTask(text, tag);
            break;
        case ItemKind::Contact:
            found.record = ContactAt(text.Lines(), tag);
            break;
    }
    return std::optional<FoundRecord>(std::move(found));
}

// Day 5, month 3, year 2024 gives 05.03.2024.
std::string DayText(CalendarDay day) {
    char text[64];
    std::snprintf(text, sizeof text, "%02lld.%02lld.%04lld", day.day, day.month, day.year);
    return text;
}

// The head of a content line, its name and parameters.
std::string HeadOf(const BodyLine& line) {
    return line.name + std::string(line.Parameters());
}

// A text value with the suffix after it; without the space in front when the value is empty.
std::string WithSuffix(std::string_view value, std::string_view suffix) {
    // suffix must start with a space, which substr(1) cuts off. "A" with " (x)" gives "A (x)"; an
    // empty value gives "(x)".
    return value.empty() ? std::string(suffix.substr(1)) : std::string(value) + std::string(suffix);
}

// The index of the first ";" of a structured value that is not escaped.
std::size_t FirstSeparator(std::string_view value) {
    // In a\;b;c the backslash skips the first semicolon and the result is 4. Without a separator
    // the result is the size, so a substr from there is empty rather than out of range.
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (value[i] == '\\') {
            ++i;
        } else if (value[i] == ';') {
            return i;
        }
    }
    return value.size();
}

}  // namespace

RecordKind RecordKindOf(ItemKind kind) {
    switch (kind) {
        case ItemKind::Event:
            return RecordKind::Calendar;
        case ItemKind::Task:
            return RecordKind::Task;
        case ItemKind::Contact:
            break;
    }
    return RecordKind::Contact;
}

std::optional<ItemKind> ItemKindOf(RecordKind kind) {
    switch (kind) {
        case RecordKind::Calendar:
            return ItemKind::Event;
        case RecordKind::Task:
            return ItemKind::Task;
        case RecordKind::Contact:
            return ItemKind::Contact;
        case RecordKind::Note:
        case RecordKind::Link:
            break;
    }
    // Notes and links have no counterpart among the items, so callers have to handle the empty
    // result.
    return std::nullopt;
}

// The separator keeps {"ab", "c"} and {"a", "bc"} apart. Changing this input in any way changes
// the hashes, and ones kept from before would no longer match.
std::string FieldHash(ItemKind kind, const Lines& fields) {
    // Each line after a line feed, which no line holds, and the kind in front.
    std::string input(1, char('0' + int(kind)));
    for (std::size_t i = 0; i < fields.size(); ++i) {
        // Turns the index in the list into the line's offset in a calendar block. Lines kNextDay
        // to kNextYear are left out for events, so two events that differ only there have equal
        // hashes.
        const std::size_t offset = i + calendar_line::kDay;
        if (kind == ItemKind::Event && offset >= calendar_line::kNextDay &&
            offset <= calendar_line::kNextYear) {
            continue;
        }
        input += '\n';
        input += fields[i];
    }
    unsigned char hash[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(hash, reinterpret_cast<const unsigned char*>(input.data()), input.size());
    // Two hex digits for each of the 32 bytes and a terminating zero: 65 characters.
    char hex[2 * crypto_hash_sha256_BYTES + 1];
    sodium_bin2hex(hex, sizeof hex, hash, sizeof hash);
    return hex;
}

// A missing record and a damaged one both give nullopt; a caller that must tell them apart cannot
// use this.
std::optional<Lines> RecordFields(const DatabaseText& text, ItemKind kind, RecordNumber number) {
    const RecordKind recordKind = RecordKindOf(kind);
    const Result<std::optional<std::size_t>> tagLine = FindRecord(text, recordKind, number);
    if (!tagLine || !*tagLine) {
        return std::nullopt;
    }
    const Result<std::size_t> length = BlockLength(text, recordKind, **tagLine);
    if (!length) {
        return std::nullopt;
    }
    Lines fields;
    for (std::size_t line = **tagLine + 2; line + 1 < **tagLine + *length; ++line) {
        fields.emplace_back(text.Line(line));
    }
    return fields;
}

// Gives the fields in the form RecordFields has for a stored record, so FieldHash can take either
// list.
Result<Lines> BodyFields(ItemKind kind, std::string_view body, CalendarDay today) {
    const Result<ItemRecord> record = RecordOfBody(kind, body, today);
    if (!record) {
        return record.Error();
    }
    return FieldsOf(*record);
}

// For a to-do without a due date the result depends on today, so compare hashes of such bodies
// only when they were taken with the same day.
std::optional<std::string> BodyFieldHash(ItemKind kind, std::string_view body, CalendarDay today) {
    const Result<Lines> fields = BodyFields(kind, body, today);
    if (!fields) {
        return std::nullopt;
    }
    return FieldHash(kind, *fields);
}

// Returns an empty string when there is no item or it has no UID. For calendar bodies kind does
// not narrow the search: the first VEVENT or VTODO counts.
std::string BodyUid(ItemKind kind, std::string_view body) {
    if (kind == ItemKind::Contact) {
        std::string uid;
        WithFirstCard(body, [&](const VCard& card) { uid = UidOfCard(card); });
        return uid;
    }
    const ParsedCalendar parsed = ParseCalendar(body, std::nullopt);
    const char* uid = parsed.item ? icalcomponent_get_uid(parsed.item) : nullptr;
    // The pointer belongs to the parsed tree; the returned string copies it before parsed is
    // destroyed.
    return uid ? uid : "";
}

// A body that cannot be parsed, or has no item, counts as an event.
ItemKind CalendarItemKind(std::string_view body) {
    const ParsedCalendar parsed = ParseCalendar(body, std::nullopt);
    return parsed.item && icalcomponent_isa(parsed.item) == ICAL_VTODO_COMPONENT ? ItemKind::Task
                                                                                 : ItemKind::Event;
}

// The plain export is the fallback throughout: it is returned when there is no earlier server
// body, when the merge yields nothing, and when no merge reproduces the record under uid. An error
// comes back only if the record cannot be found, read or exported.
Result<std::string> UploadBody(const DatabaseText& text, ItemKind kind, RecordNumber number,
                               const std::string& uid, std::string_view last_server_body,
                               std::string_view zone) {
    const Result<std::optional<FoundRecord>> found = RecordAt(text, kind, number);
    if (!found) {
        return found.Error();
    }
    if (!*found) {
        return Refusal("Записи с номером " + std::to_string(number) + " нет в базе данных.");
    }
    const FoundRecord& record = **found;
    const UtcStamp stamp = StampNow();
    const Result<std::string> now =
        ExportedBody(kind, record.number, record.record, uid, zone, stamp);
    if (!now || last_server_body.empty()) {
        return now;
    }
    // The server's body passed through the same import and export as the record, with equal
    // number, UID, zone and stamp. What differs between base and now is then the change to the
    // record, not a difference in how things are written. It stays empty if the body cannot be
    // imported.
    std::string base;
    if (const Result<ItemRecord> imported = RecordOfBody(kind, last_server_body, kNoDay)) {
        if (const Result<std::string> exported =
                ExportedBody(kind, record.number, *imported, uid, zone, stamp)) {
            base = *exported;
        }
    }
    // A property the program does not write may still change what the body imports as: an
    // alarm relative to an end that moved rings at another time. Then the record's alarm is
    // taken too, and at last every property the program writes.
    const std::string wanted = FieldHash(kind, FieldsOf(record.record));
    const auto importsAsRecord = [&](const std::string& body) {
        // kNoDay makes a merged task that lost its due date fail the comparison, since no record
        // can have that day.
        const Result<ItemRecord> imported = RecordOfBody(kind, body, kNoDay);
        return imported && FieldHash(kind, FieldsOf(*imported)) == wanted;
    };
    const std::string stampText = StampText(stamp);
    BodyMerge merge{kind, last_server_body, base, *now, zone, stampText};
    std::string merged = MergedBody(merge);
    if (merged.empty()) {
        return now;
    }
    // Each attempt keeps less of the server's body than the one before, so they run in this order
    // and stop changing anything once the import matches. take_alarm stays on for the last
    // attempt.
    if (!importsAsRecord(merged)) {
        merge.take_alarm = true;
        merged = MergedBody(merge);
    }
    if (!importsAsRecord(merged)) {
        merge.trust_base = false;
        merged = MergedBody(merge);
    }
    // A last body that cannot carry the record under its UID (another item's, put under the
    // href by another device, or one read as another record) is left aside.
    return importsAsRecord(merged) && BodyUid(kind, merged) == uid ? merged : now;
}

// Makes a second item out of body: it gets the new uid and a dated mark in its title, while lines
// not touched here go through as they were.
std::string ConflictCopyBody(ItemKind kind, std::string_view body, const std::string& uid,
                             CalendarDay today) {
    std::vector<BodyLine> lines = SplitBodyLines(body);
    const std::vector<BodyComponent> components = BodyComponents(lines, kind == ItemKind::Contact);
    const std::vector<std::string_view> names =
        kind == ItemKind::Contact ? std::vector<std::string_view>{"VCARD"}
                                  : std::vector<std::string_view>{"VEVENT", "VTODO"};
    // The item is the record the import reads of the kind, as BodyFields finds it.
    const std::optional<std::size_t> item = ItemComponent(lines, components,
                                                          {kind == ItemKind::Contact ? "VCARD"
                                                           : kind == ItemKind::Task  ? "VTODO"
                                                                                     : "VEVENT"});
    // With no item to copy, the body comes back unchanged, old UID included.
    if (!item) {
        return std::string(body);
    }
    const BodyComponent& copied = components[*item];
    const std::string suffix = " (конфликт " + DayText(today) + ")";
    std::optional<std::string> oldUid;
    for (const std::size_t line : copied.properties) {
        if (lines[line].name == "UID") {
            oldUid = std::string(lines[line].Value());
            break;
        }
    }
    // The moved instances of a series go with the copy of their series; another item of the
    // body stays out of it, or the server would hold that item twice.
    std::vector<bool> dropped(lines.size(), false);
    for (std::size_t index = 0; index < components.size(); ++index) {
        const BodyComponent& component = components[index];
        // Components of other names, such as VTIMEZONE, are not records and stay in the copy.
        if (std::find(names.begin(), names.end(), component.name) == names.end()) {
            continue;
        }
        // The copied item itself is ours even when it has no UID to compare.
        bool ours = index == *item;
        for (const std::size_t line : component.properties) {
            if (lines[line].name == "UID" && oldUid && lines[line].Value() == *oldUid) {
                lines[line].raw = FoldedLine("UID", uid);
                // Moved instances share the UID of their series, so for calendars an equal UID
                // makes a component part of the copy. A second card with the same UID is still
                // another contact and gets dropped.
                ours = ours || kind != ItemKind::Contact;
            }
        }
        // A component lying inside the copied one goes with it, whatever its UID.
        const bool inItem = component.begin > copied.begin && component.end < copied.end;
        if (!ours && !inItem) {
            std::fill(dropped.begin() + std::ptrdiff_t(component.begin),
                      dropped.begin() + std::ptrdiff_t(component.end) + 1, true);
        }
    }
    // Insertions are collected, not made at once, because copied and components hold line indexes
    // that an insertion would shift. They are listed in ascending order.
    std::vector<std::pair<std::size_t, std::string>> added;
    if (!oldUid) {
        added.emplace_back(copied.begin + 1, FoldedLine("UID", uid));
    }
    bool marked = false;
    for (const std::size_t line : copied.properties) {
        BodyLine& property = lines[line];
        const std::string_view value = property.Value();
        if (kind == ItemKind::Contact && property.name == "N") {
            // Marks the first part of N alone: A;B;; becomes A (конфликт 05.03.2024);B;; and the
            // other parts keep their places.
            const std::size_t end = FirstSeparator(value);
            property.raw = FoldedLine(HeadOf(property), WithSuffix(value.substr(0, end), suffix) +
                                                            std::string(value.substr(end)));
            marked = true;
        } else if (property.name == (kind == ItemKind::Contact ? "FN" : "SUMMARY")) {
            property.raw = FoldedLine(HeadOf(property), WithSuffix(value, suffix));
            marked = true;
        }
    }
    // An entry whose text came from its description or location, or a task without a summary,
    // gets a summary with the mark after the text or comment the import reads.
    if (!marked && kind != ItemKind::Contact) {
        // Properties must precede nested components, so the summary goes before the first of them,
        // such as an alarm, or else before the END line.
        const std::size_t at =
            copied.inner.empty() ? copied.end : components[copied.inner.front()].begin;
        const Result<Lines> fields = BodyFields(kind, body, today);
        const std::size_t text =
            kind == ItemKind::Task ? task_line::kComment : calendar_line::kText;
        // The offsets count from the tag line of a block, while the field list starts two lines
        // later, hence the - 2. Record fields are in CP1251 and the body is UTF-8. If the body
        // does not import, BodyTitle supplies the text.
        const std::string title =
            fields ? Cp1251ToUtf8(fields->at(text - 2)) : BodyTitle(kind, body);
        added.emplace_back(at, FoldedLine("SUMMARY", EscapeVCardText(title) + suffix));
    }
    // Going backwards keeps the earlier positions valid: with insertions at 5 and 9, doing 5 first
    // would move the other place to 10.
    for (auto at = added.rbegin(); at != added.rend(); ++at) {
        lines.insert(lines.begin() + std::ptrdiff_t(at->first), BodyLine{at->second, {}, {}});
        // dropped must grow along with lines, or its marks would point at the wrong lines below.
        dropped.insert(dropped.begin() + std::ptrdiff_t(at->first), false);
    }
    std::vector<BodyLine> kept;
    for (std::size_t line = 0; line < lines.size(); ++line) {
        if (!dropped[line]) {
            kept.push_back(std::move(lines[line]));
        }
    }
    return JoinedLines(kept);
}

// The result is not empty: kUntitled stands in for a body without an item or a title.
std::string BodyTitle(ItemKind kind, std::string_view body) {
    std::string title;
    if (kind == ItemKind::Contact) {
        WithFirstCard(body, [&](const VCard& card) {
            std::string formatted;
            for (const VCardProperty& property : card) {
                // N comes before FN whatever their order in the card; a further N is looked at
                // only while the title is still empty.
                if (property.name == "N" && title.empty()) {
                    std::vector<std::string> parts = SplitVCardValue(property.value, ';');
                    // Makes parts[1] exist when N has a single part, and drops parts after the
                    // second. A;B;C gives "A B", and A alone gives "A" without a trailing space.
                    parts.resize(2);
                    title = parts[0] + (parts[0].empty() || parts[1].empty() ? "" : " ") + parts[1];
                } else if (property.name == "FN" && formatted.empty()) {
                    formatted = UnescapeVCardText(property.value);
                }
            }
            if (title.empty()) {
                title = formatted;
            }
        });
    } else if (const ParsedCalendar parsed = ParseCalendar(body, std::nullopt); parsed.item) {
        title = ComponentTitle(parsed.item);
    }
    return title.empty() ? std::string(kUntitled) : title;
}

}  // namespace plendra
