// Step 3 of a sync: the server's changes written into the database text as one change, and
// what the state learns from them once that change is saved.
#include "calendar/calendar_entry.h"
#include "contacts/contact_record.h"
#include "exchange/contact_vcard.h"
#include "exchange/icalendar.h"
#include "records/task_records.h"
#include "storage/cp1251_text.h"
#include "sync/body_lines.h"
#include "sync/dav_url.h"
#include "sync/item_bodies.h"
#include "sync/sync_run.h"

#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>

namespace plendra {
namespace {

using ItemKey = std::pair<ItemKind, std::string>;

// The file name the import's messages give the server's items.
constexpr std::string_view kImportName = "синхронизации";

// A record as the text holds it now: the number to edit it by, and a hash to compare with the one
// step 1 took.
struct CurrentRecord {
    RecordNumber number;
    std::string hash;
};

// Goes from UID to number to fields. The result is empty both when the UID has no number and when
// the text has no record of that number, so callers treat the two alike.
std::optional<CurrentRecord> Current(const DatabaseText& text, const RecordIdentities& identities,
                                     ItemKind kind, const std::string& uid) {
    const std::optional<RecordNumber> number = identities.NumberOf(RecordKindOf(kind), uid);
    if (!number) {
        return std::nullopt;
    }
    const std::optional<Lines> fields = RecordFields(text, kind, *number);
    if (!fields) {
        return std::nullopt;
    }
    return CurrentRecord{*number, FieldHash(kind, *fields)};
}

bool IsRecord(const BodyComponent& component) {
    return component.name == "VEVENT" || component.name == "VTODO";
}

// One item of the import: its body cut down to its one record, and how many records of each
// kind the import counts in it (a series' moved instances count).
struct BatchItem {
    // Points into outcome.incoming, which must outlive the batch.
    const IncomingItem* item;
    std::string body;
    bool copy;  // the local version a conflict keeps
    int events = 0;
    int todos = 0;
};

// The body with only what belongs to its item: a calendar's other records (a second UID in one
// body) and a file's further cards would become records no item knows.
BatchItem Cut(const IncomingItem& item, std::string_view body, bool copy) {
    BatchItem cut{&item, {}, copy};
    std::vector<BodyLine> lines = SplitBodyLines(body);
    const std::vector<BodyComponent> components =
        BodyComponents(lines, item.kind == ItemKind::Contact);
    if (item.kind == ItemKind::Contact) {
        // Without a card the body goes on uncut, and the import decides about it.
        const std::optional<std::size_t> card = ItemComponent(lines, components, {"VCARD"});
        if (!card) {
            cut.body = body;
            return cut;
        }
        // Built anew from the chosen card's property lines, which leaves out the lines of other
        // cards.
        cut.body = "BEGIN:VCARD\r\n";
        for (const std::size_t line : components.at(*card).properties) {
            cut.body += JoinedLines({lines[line]});
        }
        cut.body += "END:VCARD\r\n";
        return cut;
    }
    const std::optional<std::size_t> record = ItemComponent(lines, components, {"VEVENT", "VTODO"});
    if (!record) {
        cut.body = body;
        // An uncut body still counts as one record of its kind, so that BatchIndexOf can place the
        // items after it.
        ++(item.kind == ItemKind::Task ? cut.todos : cut.events);
        return cut;
    }
    // Gives the first UID of a component. Two components without one compare equal and so count as
    // the same item.
    const auto uidOf = [&](const BodyComponent& component) -> std::optional<std::string> {
        for (const std::size_t line : component.properties) {
            if (lines[line].name == "UID") {
                return std::string(lines[line].Value());
            }
        }
        return std::nullopt;
    };
    const std::optional<std::string> uid = uidOf(components[*record]);
    std::vector<bool> dropped(lines.size(), false);
    // Looks at outermost records only. One nested in another record is skipped, since it stays or
    // goes with the lines of the outer one; other components, such as a time zone, are left in.
    for (const BodyComponent& component : components) {
        bool inside = false;
        for (std::optional<std::size_t> up = component.parent; up && !inside;
             up = components[*up].parent) {
            inside = IsRecord(components[*up]);
        }
        if (!IsRecord(component) || inside) {
            continue;
        }
        // A series and two moved instances share a UID and give events = 3. A further VEVENT with
        // another UID is dropped and not counted, as the import will not see it.
        if (uidOf(component) == uid) {
            ++(component.name == "VEVENT" ? cut.events : cut.todos);
        } else {
            // end is the component's last line, hence the + 1 for the range.
            std::fill(dropped.begin() + std::ptrdiff_t(component.begin),
                      dropped.begin() + std::ptrdiff_t(component.end) + 1, true);
        }
    }
    for (std::size_t line = 0; line < lines.size(); ++line) {
        if (!dropped[line]) {
            cut.body += JoinedLines({lines[line]});
        }
    }
    return cut;
}

// Pads day and month to two digits: day 5 of month 3 starts with "05.03.".
std::string DayText(CalendarDay day) {
    char text[64];
    std::snprintf(text, sizeof text, "%02lld.%02lld.%04lld", day.day, day.month, day.year);
    return text;
}

// The local record of a conflict found only now becomes a record of its own: a new UID, and
// the mark after its text, comment or surname, as a conflict copy has.
Result<void> KeepAsConflictCopy(DatabaseText& text, RecordIdentities& identities, ItemKind kind,
                                RecordNumber number, CalendarDay today) {
    const RecordKind recordKind = RecordKindOf(kind);
    const Result<std::optional<std::size_t>> tagLine = FindRecord(text, recordKind, number);
    if (!tagLine) {
        return tagLine.Error();
    }
    // The line that gets the mark, counted from the record's tag line.
    const std::size_t offset = kind == ItemKind::Event  ? calendar_line::kText
                               : kind == ItemKind::Task ? task_line::kComment
                                                        : contact::kSurname;
    const std::string line(text.Line(**tagLine + offset));
    // Converted because the database's lines are Windows-1251, while this source's literals are
    // UTF-8.
    const std::string mark = Cp1251FromUtf8("(конфликт " + DayText(today) + ")");
    text.SetLine(**tagLine + offset, line.empty() ? mark : line + " " + mark);
    const std::string uid = NewUuid();
    // Told twice: text carries the new UID to the save, and ids is what the later steps and the
    // import of this run look UIDs up in.
    text.NoteIdentity(int(recordKind), number, uid);
    identities.Set(recordKind, number, uid);
    return {};
}

// The batch item whose record the import's name of a record passed over ("запись календаря
// 3", "задача 1", "контакт 2") means.
std::optional<std::size_t> BatchIndexOf(const std::vector<BatchItem>& batch,
                                        const std::string& record) {
    const std::size_t space = record.rfind(' ');
    if (space == std::string::npos) {
        return std::nullopt;
    }
    const int wanted = std::atoi(record.c_str() + space + 1);
    // The first word picks the counter: tasks, cards, or calendar events when it is neither of the
    // two.
    const bool todo = record.rfind("задача", 0) == 0;
    const bool card = record.rfind("контакт", 0) == 0;
    int counted = 0;
    for (std::size_t i = 0; i < batch.size(); ++i) {
        const bool contact = batch[i].item->kind == ItemKind::Contact;
        // Cards and calendar items go through separate imports, each with its own numbering, so
        // items of the other import are not counted.
        if (card != contact) {
            continue;
        }
        // Adds up records until the wanted number is reached. For event 3 and items with 1, 0 and
        // 2 events the sum runs 1, 1, 3 and gives index 2, so a refused moved instance leads to
        // the item of its series.
        counted += contact ? 1 : todo ? batch[i].todos : batch[i].events;
        if (counted >= wanted) {
            return i;
        }
    }
    return std::nullopt;
}

// An item left out as the lists show it, as step 2 lists those it left: its title, the file
// name that finds it on the server when it has no title, and why.
std::string PassedOverText(ItemKind kind, std::string_view body, const std::string& href,
                           const std::string& why) {
    // Takes what follows the last slash: "/cal/a.ics" gives "a.ics". Without a slash, npos + 1
    // wraps to 0 and the whole path is shown.
    const std::string path = DecodedPath(href);
    return "«" + BodyTitle(kind, body) + "» (" + path.substr(path.rfind('/') + 1) + "): " + why;
}

}  // namespace

// The order matters: new UIDs are set first, then the server's deletes are made, then local edits
// that clash are moved to UIDs of their own, and last the imports run against the result. An error
// returns at once with the edits made so far still in text. The sync state is not touched here;
// FinishSync does that.
Result<void> ApplyServerChanges(DatabaseText& text, const RecordIdentities& identities,
                                const LocalChanges& local, const SyncOutcome& outcome,
                                const SyncOptions& options,
                                const std::filesystem::path& counter_base, AppliedSync& applied) {
    applied = AppliedSync{};
    applied.sent = outcome.sent;
    applied.deleted = outcome.deleted_remote;
    applied.conflicts = outcome.conflicts;
    applied.passed_over = outcome.passed_over;
    // A working copy that follows the UIDs changed below; the caller's identities stay as they
    // are.
    RecordIdentities ids = identities;
    ids.ForgetStale(text);
    // Each record's hash as step 1 saw it, by its UID.
    std::map<ItemKey, std::string> seen;
    for (const LocalItem& item : local.items) {
        seen.emplace(ItemKey{item.kind, item.uid}, item.field_hash);
    }
    // Gives the record when its hash differs from step 1's, or when step 1 did not see it at all,
    // as with one added since. An unchanged or absent record gives nothing.
    const auto editedMeanwhile = [&](ItemKind kind, const std::string& uid) {
        const std::optional<CurrentRecord> current = Current(text, ids, kind, uid);
        const auto before = seen.find({kind, uid});
        return current && (before == seen.end() || before->second != current->hash) ? current
                                                                                    : std::nullopt;
    };

    for (const auto& [item, uid] : outcome.relinked) {
        if (const std::optional<CurrentRecord> current = Current(text, ids, item.kind, item.uid)) {
            text.NoteIdentity(int(RecordKindOf(item.kind)), current->number, uid);
            ids.Set(RecordKindOf(item.kind), current->number, uid);
            // The hash of step 1 is entered under the new UID as well. Otherwise editedMeanwhile
            // would take the relinked record for one never seen and split off a conflict copy.
            seen[{item.kind, uid}] = item.field_hash;
        }
    }

    for (const LocalItem& item : outcome.deleted_on_server) {
        const std::optional<CurrentRecord> current = Current(text, ids, item.kind, item.uid);
        // An edit made meanwhile beats the server's delete.
        if (!current || current->hash != item.field_hash) {
            continue;
        }
        if (const Result<int> removed =
                DeleteRecord(text, RecordKindOf(item.kind), current->number);
            !removed) {
            return removed.Error();
        }
        // Added to the server-side deletes that applied.deleted started with, so the total covers
        // both sides.
        ++applied.deleted;
    }

    std::vector<BatchItem> batch;
    std::set<ItemKey> written;
    const auto passOver = [&](const IncomingItem& item, std::string_view body,
                              const std::string& why) {
        applied.passed_over.push_back(PassedOverText(item.kind, body, item.href, why));
        // The address is kept besides the text, because FinishSync looks it up to store the item
        // without a record's hash.
        applied.passed_over_items.emplace(item.collection, item.href);
    };
    for (const IncomingItem& item : outcome.incoming) {
        if (item.uid.empty()) {
            passOver(item, item.body, "у неё нет UID");
            continue;
        }
        // A trial reading whose fields are not used: a body that cannot be read is left out by
        // itself, before it is joined with the others.
        if (const Result<Lines> fields = BodyFields(item.kind, item.body, options.today); !fields) {
            passOver(item, item.body, fields.Error().message);
            continue;
        }
        // The first item with a UID wins. This comes after the trial reading, so an unreadable
        // item does not take the UID from a readable one.
        if (!written.insert({item.kind, item.uid}).second) {
            passOver(item, item.body, "её UID уже есть у другой записи сервера");
            continue;
        }
        if (const std::optional<CurrentRecord> current = editedMeanwhile(item.kind, item.uid)) {
            // The edited record gives up its UID before the import, so the server's version
            // arrives beside it and does not overwrite the edit.
            if (const Result<void> kept =
                    KeepAsConflictCopy(text, ids, item.kind, current->number, options.today);
                !kept) {
                return kept.Error();
            }
            applied.conflicts.push_back({item.kind, BodyTitle(item.kind, item.body)});
        }
        batch.push_back(Cut(item, item.body, false));
        if (!item.conflict_copy_uid.empty()) {
            const std::string& copy = item.conflict_copy_body;
            const Result<Lines> fields = BodyFields(item.kind, copy, options.today);
            if (!fields) {
                // Only the text is listed, not the address: the copy failed, while the server's
                // item itself is already in the batch.
                applied.passed_over.push_back(
                    PassedOverText(item.kind, copy, item.href, fields.Error().message));
            } else if (written.insert({item.kind, item.conflict_copy_uid}).second) {
                batch.push_back(Cut(item, copy, true));
            }
        }
    }

    std::string calendar;
    std::string cards;
    // Joined in batch order, because the import's messages name records by their place and
    // BatchIndexOf counts them off in the same order.
    for (const BatchItem& item : batch) {
        (item.item->kind == ItemKind::Contact ? cards : calendar) += item.body;
    }
    std::vector<PassedOver> refused;
    if (!calendar.empty()) {
        Result<ICalendarImport> imported =
            ImportICalendar(text, calendar, kImportName, counter_base, options.today, ids);
        if (!imported) {
            return imported.Error();
        }
        refused = std::move(imported->outcome.passedOver);
    }
    if (!cards.empty()) {
        Result<VCardImport> imported = ImportVCards(text, cards, kImportName, counter_base, ids);
        if (!imported) {
            return imported.Error();
        }
        refused.insert(refused.end(), imported->outcome.passedOver.begin(),
                       imported->outcome.passedOver.end());
    }
    // Items count as taken until a refusal names them. Several refusals may name one item, such as
    // instances of a series; each is listed, but the item is still left out of the count once.
    std::vector<bool> taken(batch.size(), true);
    for (const PassedOver& record : refused) {
        if (const std::optional<std::size_t> index = BatchIndexOf(batch, record.record)) {
            taken[*index] = false;
            const BatchItem& item = batch[*index];
            applied.passed_over.push_back(
                PassedOverText(item.item->kind, item.body, item.item->href, record.reason));
            // A refused copy does not mark the server's item, which has a batch entry of its own.
            if (!item.copy) {
                applied.passed_over_items.emplace(item.item->collection, item.item->href);
            }
        }
    }
    for (std::size_t i = 0; i < batch.size(); ++i) {
        // Conflict copies are local versions and do not count as received.
        applied.received += taken[i] && !batch[i].copy ? 1 : 0;
    }
    return {};
}

// Expects the text as saved and identities that already know the new records, since the hashes
// stored here are looked up by UID in both.
std::string FinishSync(SyncState& state, const DatabaseText& text,
                       const RecordIdentities& identities, const SyncOutcome& outcome,
                       const AppliedSync& applied, bool fully_succeeded) {
    const auto hashOf = [&](ItemKind kind, const std::string& uid) {
        const std::optional<CurrentRecord> current = Current(text, identities, kind, uid);
        // Empty when the UID leads to no record.
        return current ? current->hash : std::string();
    };
    // The state's items of kind with uid, in every collection.
    const auto eachWithUid = [&](ItemKind kind, const std::string& uid, const auto& visit) {
        for (auto& [address, collection] : state.collections) {
            for (auto at = collection.items.begin(); at != collection.items.end();) {
                // Taken before the visit, which may erase at.
                const auto next = std::next(at);
                if (at->second.kind == kind && at->second.uid == uid) {
                    visit(collection, at);
                }
                at = next;
            }
        }
    };
    for (const IncomingItem& item : outcome.incoming) {
        const auto collection = state.collections.find(item.collection);
        if (collection == state.collections.end()) {
            continue;
        }
        // An item passed over is still entered with its etag and body, but with an empty hash, as
        // no record was written from it.
        const bool passedOver = applied.passed_over_items.contains({item.collection, item.href});
        collection->second.items[item.href] =
            SyncedItem{item.uid, item.kind, item.etag,
                       passedOver ? std::string() : hashOf(item.kind, item.uid), item.body};
        if (!item.conflict_copy_uid.empty()) {
            // The kept local version may already have an entry under its own UID; its hash is
            // brought up to the record as it now stands.
            eachWithUid(item.kind, item.conflict_copy_uid, [&](auto&, auto at) {
                at->second.field_hash = hashOf(item.kind, item.conflict_copy_uid);
            });
        }
    }
    for (const IncomingItem& item : outcome.relinked_on_server) {
        if (const auto collection = state.collections.find(item.collection);
            collection != state.collections.end()) {
            collection->second.items[item.href] =
                SyncedItem{item.uid, item.kind, item.etag, hashOf(item.kind, item.uid), item.body};
        }
    }
    // Also done for a record that an edit kept from deletion: the server's item is gone, so its
    // entry goes in either case.
    for (const LocalItem& item : outcome.deleted_on_server) {
        eachWithUid(item.kind, item.uid,
                    [](auto& collection, auto at) { collection.items.erase(at); });
    }
    // A token marks the point from which the server reports changes. After a partial sync the old
    // one stays, so that the next run is told again of what this one did not finish.
    if (fully_succeeded) {
        for (const auto& [address, token] : outcome.sync_tokens) {
            if (const auto collection = state.collections.find(address);
                collection != state.collections.end()) {
                collection->second.sync_token = token;
            }
        }
    }
    return "Получено " + std::to_string(applied.received) + ", отправлено " +
           std::to_string(applied.sent) + ", удалено " + std::to_string(applied.deleted) +
           ", конфликтов " + std::to_string(applied.conflicts.size());
}

}  // namespace plendra
