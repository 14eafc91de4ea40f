// Step 1 of a sync: the records of the kinds synced with their UIDs and hashes, and the bodies
// of those changed since the last sync.
#include "calendar/calendar_entry.h"
#include "contacts/contact_record.h"
#include "records/task_records.h"
#include "storage/cp1251_text.h"
#include "sync/item_bodies.h"
#include "sync/sync_run.h"

#include <sodium.h>

#include <fstream>
#include <map>
#include <set>
#include <vector>

namespace plendra {
namespace {

constexpr ItemKind kItemKinds[] = {ItemKind::Event, ItemKind::Task, ItemKind::Contact};

// A record of a kind synced, found by one pass over the text.
struct LocalRecord {
    ItemKind kind;
    RecordNumber number;
    Lines fields;
};

std::vector<LocalRecord> RecordsSynced(const DatabaseText& text, const SyncKinds& kinds) {
    std::vector<RecordKind> recordKinds;
    for (const ItemKind kind : kItemKinds) {
        if (kinds.Takes(kind)) {
            recordKinds.push_back(RecordKindOf(kind));
        }
    }
    std::vector<LocalRecord> records;
    // A number twice is the first block's, as everywhere a record is looked up by its number.
    std::set<RecordNumber> seen;
    ForEachRecordOf(text, recordKinds, [&](RecordKind recordKind, std::size_t tagLine) {
        const Result<RecordNumber> number = RecordNumberAt(text, tagLine);
        const Result<std::size_t> length = BlockLength(text, recordKind, tagLine);
        if (!number || !length || !seen.insert(*number).second) {
            return;
        }
        LocalRecord record{*ItemKindOf(recordKind), *number, {}};
        for (std::size_t line = tagLine + 2; line + 1 < tagLine + *length; ++line) {
            record.fields.emplace_back(text.Line(line));
        }
        records.push_back(std::move(record));
    });
    return records;
}

// What the lists show of a record, in UTF-8.
std::string RecordTitle(const LocalRecord& record) {
    const auto field = [&](std::size_t offset) {
        return Cp1251ToUtf8(record.fields.at(offset - 2));
    };
    switch (record.kind) {
        case ItemKind::Event:
            return field(calendar_line::kText);
        case ItemKind::Task:
            return field(task_line::kComment);
        case ItemKind::Contact:
            break;
    }
    const std::string surname = field(contact::kSurname);
    const std::string first = field(contact::kFirstName);
    return surname + (surname.empty() || first.empty() ? "" : " ") + first;
}

using ItemKey = std::pair<ItemKind, std::string>;

// The UID of the conflict copy of a record's version: one UUID for one UID and field hash, so
// that a run cut after it sent the copy, before the copy was written here, sends it again under
// the same UID and not as a second copy.
std::string ConflictUid(const std::string& uid, const std::string& field_hash) {
    const std::string name = uid + '\n' + field_hash;
    unsigned char hash[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(hash, reinterpret_cast<const unsigned char*>(name.data()), name.size());
    hash[6] = (hash[6] & 0x0F) | 0x80;  // version 8, of RFC 9562
    hash[8] = (hash[8] & 0x3F) | 0x80;  // its variant
    constexpr char kDigits[] = "0123456789abcdef";
    std::string uuid;
    for (std::size_t i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) {
            uuid += '-';
        }
        uuid += kDigits[hash[i] >> 4];
        uuid += kDigits[hash[i] & 15];
    }
    return uuid;
}

}  // namespace

bool SyncKinds::Takes(ItemKind kind) const {
    switch (kind) {
        case ItemKind::Event:
            return events;
        case ItemKind::Task:
            return tasks;
        case ItemKind::Contact:
            break;
    }
    return contacts;
}

bool IdentitiesLost(const std::filesystem::path& database_file) {
    // The file is written only by a change that gives or moves an identity, so its age says
    // nothing: only a file that is gone or cannot be opened has lost them.
    return !std::ifstream(IdentitiesPath(database_file), std::ios::binary).is_open();
}

LocalChanges PrepareSync(const DatabaseText& text, RecordIdentities& identities,
                         const SyncState& state, const SyncOptions& options, bool identities_lost) {
    identities.ForgetStale(text);
    std::map<ItemKey, const SyncedItem*> known;
    for (const auto& [address, collection] : state.collections) {
        for (const auto& [href, item] : collection.items) {
            if (options.kinds.Takes(item.kind)) {
                known.emplace(ItemKey{item.kind, item.uid}, &item);
            }
        }
    }
    const std::vector<LocalRecord> records = RecordsSynced(text, options.kinds);
    std::vector<std::string> hashes;
    for (const LocalRecord& record : records) {
        hashes.push_back(FieldHash(record.kind, record.fields));
    }

    LocalChanges changes;
    changes.identities_lost = identities_lost && !known.empty();
    // Before any UID is minted: a record without one takes the UID of a synced item with its
    // fields that no record has, so that a lost identity neither duplicates nor deletes.
    std::multimap<std::pair<ItemKind, std::string>, std::string> orphans;
    for (const auto& [key, item] : known) {
        if (!item->field_hash.empty() &&
            !identities.NumberOf(RecordKindOf(key.first), key.second)) {
            orphans.emplace(std::pair(key.first, item->field_hash), key.second);
        }
    }
    for (std::size_t i = 0; i < records.size() && !orphans.empty(); ++i) {
        const LocalRecord& record = records[i];
        const RecordKind recordKind = RecordKindOf(record.kind);
        if (identities.UidOf(recordKind, record.number)) {
            continue;
        }
        const auto orphan = orphans.find({record.kind, hashes[i]});
        if (orphan != orphans.end()) {
            identities.Set(recordKind, record.number, orphan->second);
            orphans.erase(orphan);
            ++changes.relinked;
        }
    }

    for (std::size_t i = 0; i < records.size(); ++i) {
        const LocalRecord& record = records[i];
        LocalItem item;
        item.kind = record.kind;
        item.number = record.number;
        if (!identities.UidOf(RecordKindOf(record.kind), record.number)) {
            ++changes.minted;
        }
        item.uid = identities.UidOrNew(RecordKindOf(record.kind), record.number);
        item.field_hash = hashes[i];
        const auto last = known.find({item.kind, item.uid});
        if (last == known.end() || last->second->field_hash != item.field_hash) {
            const Result<std::string> body = UploadBody(
                text, item.kind, item.number, item.uid,
                last == known.end() ? std::string_view() : last->second->body, options.zone);
            if (body) {
                item.upload_body = *body;
                item.conflict_uid = ConflictUid(item.uid, item.field_hash);
                item.conflict_body =
                    ConflictCopyBody(item.kind, item.upload_body, item.conflict_uid, options.today);
            } else {
                changes.not_sent.push_back(RecordTitle(record));
            }
        }
        changes.items.push_back(std::move(item));
    }
    return changes;
}

}  // namespace plendra
