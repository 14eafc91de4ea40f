/*
 * Compares three views of one collection, the saved state, the local records and the server's
 * changes, and turns them into a plan without any request or write. Items in the state are settled
 * first, each by crossing its local side with its server side. The server's new items come next
 * and are paired with local records by UID or by equal fields. Local records still unpaired become
 * uploads last, so this order is what keeps a record from being both linked and sent as new. Two
 * further helpers judge and sum the plan's counts, and another makes the href a new item is
 * uploaded to.
 */
#include "sync/sync_plan.h"

#include "sync/dav_url.h"

#include <sodium.h>

#include <algorithm>
#include <set>
#include <unordered_map>

namespace plendra {
namespace {

constexpr std::string_view kHexDigits = "0123456789ABCDEF";
// The longest UID an item's file is named after, in bytes: what the file's name adds to it
// stays within the 255 bytes of a file name.
constexpr std::size_t kLongestNamedUid = 200;

// How a record stands against the field hash the state keeps for it, as LocalSideOf finds it.
enum class LocalSide {
    Unchanged,
    Changed,
    // Changed, but no body could be made of it: nothing of it may be overwritten or sent.
    Unsendable,
    Deleted,
    // Missing without counting as deleted: never in the database, or its identity was lost.
    Absent,
};

enum class ServerSide { Unchanged, Changed, Removed };

// Holds references and pointers into the caller's arguments, so these must outlive it, and Plan
// may run once only, since it moves the result out.
class Planner {
  public:
    Planner(const std::string& key, const std::string& path, const SyncedCollection& state,
            const std::vector<LocalItem>& local, const SyncOptions& options, bool identities_lost)
        : key_(key),
          path_(path),
          state_(state),
          options_(options),
          identities_lost_(identities_lost) {
        // Counts the records as given, so one whose UID repeats an earlier record's is counted
        // too.
        plan_.counts.local_items = int(local.size());
        for (const LocalItem& item : local) {
            // A UID twice among the records is the first record's; the other is not synced.
            by_uid_.emplace(item.uid, &item);
        }
        // Only kinds being synced enter the set; a record whose UID is not in it is new here.
        for (const auto& [href, item] : state.items) {
            if (options.kinds.Takes(item.kind)) {
                state_uids_.insert(item.uid);
            }
        }
        // Needs by_uid_ and state_uids_ complete. The pointer comparison drops the later records
        // of a repeated UID, which would otherwise be uploaded as items of their own.
        for (const LocalItem& item : local) {
            if (by_uid_.at(item.uid) == &item && !state_uids_.contains(item.uid)) {
                new_local_.push_back(&item);
                new_by_fields_[FieldsKey(item.kind, item.field_hash)].push_back(&item);
            }
        }
    }

    CollectionPlan Plan(const std::vector<RemoteChange>& remote) {
        std::unordered_map<std::string, const RemoteChange*> by_key;
        for (const RemoteChange& change : remote) {
            // If the server names one href twice, the later change wins.
            by_key[HrefKey(change.href)] = &change;
        }
        // Takes the hrefs of every kind, even those not synced now, so that a known item is never
        // mistaken for a new one.
        std::set<std::string> known_keys;
        for (const auto& [href, item] : state_.items) {
            known_keys.insert(HrefKey(href));
        }
        std::vector<const RemoteChange*> new_on_server;
        std::unordered_map<std::string, const RemoteChange*> new_by_uid;
        // An href in the state is left out here even when it now holds another UID; the loop over
        // the state finds that case and adds it through replaced.
        for (const RemoteChange& change : remote) {
            if (!change.removed && !known_keys.contains(HrefKey(change.href)) &&
                options_.kinds.Takes(change.kind)) {
                new_on_server.push_back(&change);
                new_by_uid.emplace(change.uid, &change);
            }
        }
        std::set<const RemoteChange*> moved;
        std::vector<const RemoteChange*> replaced;
        for (const auto& [href, item] : state_.items) {
            if (!options_.kinds.Takes(item.kind)) {
                continue;
            }
            const auto found = by_key.find(HrefKey(href));
            const RemoteChange* change = found == by_key.end() ? nullptr : found->second;
            const auto moved_to = new_by_uid.find(item.uid);
            // An empty UID in the fetched body does not count as a different one: the item is
            // still taken for the known one.
            if (change != nullptr && !change->removed && !change->uid.empty() &&
                change->uid != item.uid) {
                PlanReplaced(href, item);
                // Held back until the whole state is planned, because PlanNewOnServer relies on
                // present_uids_ being filled by the known items.
                replaced.push_back(change);
            } else if (change != nullptr && change->removed && moved_to != new_by_uid.end() &&
                       moved_to->second->field_hash) {
                // The other device moved the item: it is the same item under its new href.
                plan_.forgotten.push_back(href);
                moved.insert(moved_to->second);
                PlanKnown(moved_to->second->href, item, moved_to->second);
            } else {
                PlanKnown(href, item, change);
            }
        }
        new_on_server.insert(new_on_server.end(), replaced.begin(), replaced.end());
        for (const RemoteChange* change : new_on_server) {
            // A moved item was planned, and counted, by PlanKnown already.
            if (!moved.contains(change)) {
                ++plan_.counts.server_items;
                PlanNewOnServer(*change);
            }
        }
        // What is left matched nothing on the server. The empty if_match marks each as new, and a
        // record with no upload body is skipped.
        for (const LocalItem* item : new_local_) {
            if (!consumed_.contains(item) && !item->upload_body.empty()) {
                Upload(NewItemHref(path_, item->uid, item->kind), *item, {});
            }
        }
        Count();
        // The move is explicit because a member is not moved from by a plain return.
        return std::move(plan_);
    }

  private:
    // An empty hash in the state marks an item that is not in the database, such as one passed
    // over or a conflict copy just sent. Its missing record is therefore Absent, and no deletion
    // is sent to the server for it.
    LocalSide LocalSideOf(const SyncedItem& known, const LocalItem* local) const {
        if (local == nullptr) {
            return identities_lost_ || known.field_hash.empty() ? LocalSide::Absent
                                                                : LocalSide::Deleted;
        }
        if (local->field_hash == known.field_hash) {
            return LocalSide::Unchanged;
        }
        return local->upload_body.empty() ? LocalSide::Unsendable : LocalSide::Changed;
    }

    static ServerSide ServerSideOf(const SyncedItem& known, const RemoteChange* change) {
        if (change == nullptr) {
            return ServerSide::Unchanged;
        }
        if (change->removed) {
            return ServerSide::Removed;
        }
        // A server or a proxy that rewrites ETags changes nothing of the content.
        const bool same = change->body == known.body ||
                          (!known.field_hash.empty() && change->field_hash == known.field_hash);
        return same ? ServerSide::Unchanged : ServerSide::Changed;
    }

    const LocalItem* LocalWithUid(const std::string& uid) const {
        const auto found = by_uid_.find(uid);
        return found == by_uid_.end() ? nullptr : found->second;
    }

    // Settles one item of the state: href is where it lives now, which after a move differs from
    // the state's, and a null change means the server reported nothing. local is null only when
    // the side is Deleted or Absent, so the branches for Unchanged and Changed may dereference it.
    void PlanKnown(const std::string& href, const SyncedItem& known, const RemoteChange* change) {
        const LocalItem* local = LocalWithUid(known.uid);
        const LocalSide local_side = LocalSideOf(known, local);
        const ServerSide server_side = ServerSideOf(known, change);
        if (server_side != ServerSide::Removed) {
            ++plan_.counts.server_items;
            present_uids_.insert(known.uid);
        }
        // Only the ETag can be new here, and it is learnt even when nothing else is done. Uploads
        // and deletions carry the newest ETag known, since the state's old one would no longer
        // match on the server. An Absent or Unsendable record gets no request.
        if (server_side == ServerSide::Unchanged) {
            if (change != nullptr) {
                SyncedItem updated = known;
                updated.etag = change->etag;
                plan_.learnt[href] = updated;
            }
            if (local_side == LocalSide::Changed) {
                Upload(href, *local, change != nullptr ? change->etag : known.etag);
            } else if (local_side == LocalSide::Deleted) {
                plan_.deletions.push_back({href, change != nullptr ? change->etag : known.etag});
            }
            return;
        }
        // With the record unchanged, the deletion is carried over to the database. With nothing
        // sendable locally, only the state's entry is dropped.
        if (server_side == ServerSide::Removed) {
            if (local_side == LocalSide::Unchanged) {
                plan_.deleted_on_server.push_back(*local);
            } else if (local_side == LocalSide::Changed) {
                // An edit beats a delete: the item goes back where it was.
                Upload(href, *local, {});
            } else {
                plan_.forgotten.push_back(href);
            }
            return;
        }
        // The import does not accept the new body, so it is reported and never becomes an incoming
        // item. For a Changed or Unsendable record nothing is learnt, and the state keeps the old
        // body and ETag.
        if (!change->field_hash) {
            PassOver(*change, change->why);
            // Its new body is what a later local edit is merged into; an item not in the
            // database stays one that is not.
            if (local_side == LocalSide::Unchanged || local_side == LocalSide::Absent ||
                local_side == LocalSide::Deleted) {
                SyncedItem updated = known;
                updated.etag = change->etag;
                updated.body = change->body;
                if (local_side != LocalSide::Unchanged) {
                    // With the hash emptied, LocalSideOf gives Absent in later runs, so a record
                    // deleted here does not lead to deleting the server's item.
                    updated.field_hash.clear();
                }
                plan_.learnt[href] = updated;
            }
            return;
        }
        switch (local_side) {
            case LocalSide::Unchanged:
            case LocalSide::Absent:
            case LocalSide::Deleted:  // an edit beats a delete: the record comes back
                plan_.incoming.push_back(Incoming(*change));
                return;
            // The server's version is not downloaded either, as it would replace an edit that has
            // no copy elsewhere.
            case LocalSide::Unsendable:
                return;
            case LocalSide::Changed:
                BothChanged(*change, *local);
                return;
        }
    }

    // Another device put an item of another UID under the href of known: known is gone there,
    // the other item new there.
    void PlanReplaced(const std::string& href, const SyncedItem& known) {
        const LocalItem* local = LocalWithUid(known.uid);
        switch (LocalSideOf(known, local)) {
            case LocalSide::Unchanged:
                plan_.deleted_on_server.push_back(*local);
                return;
            case LocalSide::Changed: {
                // An edit beats a delete: the item goes back, beside the other one.
                std::string free = NewItemHref(path_, local->uid, local->kind);
                // The usual name of the item can be the very href the other item now occupies, and
                // an upload as new would fail there. For example, UID a1 at /c/a1.ics, now taken
                // by another UID, goes to a name made from conflict_uid instead. Only the href
                // changes; the upload keeps the record's own UID.
                if (HrefKey(free) == HrefKey(href)) {
                    free = NewItemHref(path_, local->conflict_uid, local->kind);
                }
                Upload(free, *local, {});
                return;
            }
            case LocalSide::Unsendable:
            case LocalSide::Deleted:
            case LocalSide::Absent:
                plan_.forgotten.push_back(href);
                return;
        }
    }

    // Plans an item under an href the state does not know, or one that replaced a known item. Runs
    // after the known items, whose UIDs are in present_uids_ by then.
    void PlanNewOnServer(const RemoteChange& change) {
        if (!change.field_hash) {
            PassOver(change, change.why);
            // Learnt without a field hash, so that later runs know the href but see no record
            // behind it.
            plan_.learnt[change.href] =
                SyncedItem{change.uid, change.kind, change.etag, {}, change.body};
            return;
        }
        if (change.uid.empty()) {
            PassOver(change, "у неё нет UID");
            return;
        }
        // The insert both tests and claims the UID: of two new items with the same UID, the first
        // is planned and the second passed over.
        if (!present_uids_.insert(change.uid).second) {
            PassOver(change, "её UID уже есть у другой записи сервера");
            return;
        }
        const LocalItem* local = LocalWithUid(change.uid);
        if (local != nullptr) {
            // Marked before the comparison, so the record is not uploaded as new whatever comes of
            // it. If its fields differ and it has no upload body, neither side is touched.
            consumed_.insert(local);
            if (local->field_hash == *change.field_hash) {
                Link(change, change.uid);
            } else if (!local->upload_body.empty()) {
                BothChanged(change, *local);
            }
            return;
        }
        // The record takes the server's UID, so nothing is uploaded and no second record is made.
        if (const LocalItem* twin = UnclaimedTwin(change)) {
            consumed_.insert(twin);
            plan_.relinked.emplace_back(*twin, change.uid);
            plan_.relinked_on_server.push_back(Incoming(change));
            return;
        }
        plan_.incoming.push_back(Incoming(change));
    }

    // A record new here with the same fields as the server's new item: the same item, whose
    // identity was lost or which both sides made.
    const LocalItem* UnclaimedTwin(const RemoteChange& change) const {
        const auto twins = new_by_fields_.find(FieldsKey(change.kind, *change.field_hash));
        if (twins != new_by_fields_.end()) {
            for (const LocalItem* item : twins->second) {
                if (!consumed_.contains(item)) {
                    return item;
                }
            }
        }
        return nullptr;
    }

    // The kind goes in front so that records of different kinds never pair, even with equal
    // hashes.
    static std::string FieldsKey(ItemKind kind, const std::string& field_hash) {
        return std::to_string(int(kind)) + field_hash;
    }

    // Needs change.field_hash to be set; both callers have returned already when it is not. If
    // both sides made the same edit, say from hash h1 to h2, the item is only linked and no
    // conflict is reported.
    void BothChanged(const RemoteChange& change, const LocalItem& local) {
        if (local.field_hash == *change.field_hash) {
            Link(change, local.uid);
            return;
        }
        plan_.conflicts.push_back({change.kind, change.href, change.body, {}});
        switch (options_.on_conflict) {
            case ConflictChoice::KeepBoth: {
                IncomingItem incoming = Incoming(change);
                incoming.conflict_copy_uid = local.conflict_uid;
                incoming.conflict_copy_body = local.conflict_body;
                plan_.incoming.push_back(std::move(incoming));
                // A run cut before step 3 sent this very copy already.
                if (state_uids_.contains(local.conflict_uid)) {
                    return;
                }
                plan_.uploads.push_back(
                    PlannedUpload{NewItemHref(path_, local.conflict_uid, local.kind),
                                  local.conflict_uid,
                                  local.kind,
                                  local.conflict_body,
                                  {},
                                  {}});
                return;
            }
            case ConflictChoice::Local:
                // The ETag just fetched lets the upload overwrite exactly the version compared
                // here; a later change on the server makes the request fail instead of being lost.
                Upload(change.href, local, change.etag);
                return;
            case ConflictChoice::Server:
                plan_.incoming.push_back(Incoming(change));
                return;
        }
    }

    // Records that both sides hold the same item, with no transfer. The UID is passed in because
    // BothChanged keeps the local record's.
    void Link(const RemoteChange& change, const std::string& uid) {
        plan_.learnt[change.href] =
            SyncedItem{uid, change.kind, change.etag, *change.field_hash, change.body};
    }

    void Upload(const std::string& href, const LocalItem& local, const std::string& if_match) {
        plan_.uploads.push_back(PlannedUpload{href, local.uid, local.kind, local.upload_body,
                                              local.field_hash, if_match});
    }

    void PassOver(const RemoteChange& change, const std::string& why) {
        plan_.passed_over.push_back({change.kind, change.href, change.body,
                                     why.empty() ? "программа не принимает такую запись" : why});
    }

    IncomingItem Incoming(const RemoteChange& change) const {
        // The last two fields are for a conflict copy; BothChanged fills them when both versions
        // are kept.
        return IncomingItem{key_,       change.href, change.etag, change.kind,
                            change.uid, change.body, {},          {}};
    }

    // Runs last, on the finished lists. A conflict kept both ways normally counts three times: one
    // download, one new upload for the copy and one conflict. An edit sent back after a deletion
    // on the server has no if_match and counts as new.
    void Count() {
        SyncPlan& counts = plan_.counts;
        counts.download = int(plan_.incoming.size());
        for (const PlannedUpload& upload : plan_.uploads) {
            ++(upload.if_match.empty() ? counts.upload_new : counts.upload_changed);
        }
        counts.delete_local = int(plan_.deleted_on_server.size());
        counts.delete_remote = int(plan_.deletions.size());
        counts.conflicts = int(plan_.conflicts.size());
    }

    const std::string& key_;
    const std::string& path_;
    const SyncedCollection& state_;
    const SyncOptions& options_;
    const bool identities_lost_;
    std::unordered_map<std::string, const LocalItem*> by_uid_;
    std::set<std::string> state_uids_;
    // UIDs the server holds under an href already planned.
    std::set<std::string> present_uids_;
    std::vector<const LocalItem*> new_local_;
    // By kind and field hash: a state lost for many items matches them in one pass.
    std::unordered_map<std::string, std::vector<const LocalItem*>> new_by_fields_;
    // Local records already paired with a server item: they are neither matched to another as a
    // twin nor uploaded as new.
    std::set<const LocalItem*> consumed_;
    CollectionPlan plan_;
};

// Zero deletions always pass, even on an empty side. Otherwise deleting everything is too many,
// even 1 of 1. Short of that, it takes more than 20 and more than half: 20 of 30 passes, 21 of 42
// passes as exactly half, 21 of 41 does not.
bool TooMany(int deletions, int items) {
    return deletions > 0 && (deletions >= items || (deletions > 20 && deletions * 2 > items));
}

}  // namespace

CollectionPlan PlanCollection(const std::string& collection_key, const std::string& path,
                              const SyncedCollection& state, const std::vector<LocalItem>& local,
                              const std::vector<RemoteChange>& remote, const SyncOptions& options,
                              bool identities_lost) {
    return Planner(collection_key, path, state, local, options, identities_lost).Plan(remote);
}

bool DeletesTooMuch(const SyncPlan& counts) {
    // Each side is measured against its own number of items, so a large server collection does not
    // hide the emptying of a small database.
    return TooMany(counts.delete_remote, counts.server_items) ||
           TooMany(counts.delete_local, counts.local_items);
}

// Each field is added by hand, so a field new in SyncPlan needs a line here or the total leaves it
// out.
void AddCounts(SyncPlan& total, const SyncPlan& counts) {
    total.download += counts.download;
    total.upload_new += counts.upload_new;
    total.upload_changed += counts.upload_changed;
    total.delete_local += counts.delete_local;
    total.delete_remote += counts.delete_remote;
    total.conflicts += counts.conflicts;
    total.server_items += counts.server_items;
    total.local_items += counts.local_items;
}

namespace {

// Whether uid can name the item's file: servers take a '/', even percent-encoded, for a
// folder, lose a '?' or ':' or cannot fetch an item by a name with a '#', keep their items as
// files of at most 255 bytes, and refuse control characters.
bool NamesAFile(std::string_view uid) {
    return uid.size() <= kLongestNamedUid && std::none_of(uid.begin(), uid.end(), [](char c) {
               // Without the cast, a UTF-8 byte of 0x80 or more would be negative where char is
               // signed and would pass for a control character.
               const auto byte = static_cast<unsigned char>(c);
               return c == '/' || c == '?' || c == '#' || c == ':' || byte < 0x20 || byte == 0x7F;
           });
}

// The lower-case hex SHA-256 of uid: the same name for the same UID in every run.
std::string UidDigest(std::string_view uid) {
    unsigned char hash[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(hash, reinterpret_cast<const unsigned char*>(uid.data()), uid.size());
    // Two digits for each byte and the terminating zero that sodium_bin2hex writes, which the
    // conversion to std::string relies on.
    char hex[2 * crypto_hash_sha256_BYTES + 1];
    sodium_bin2hex(hex, sizeof hex, hash, sizeof hash);
    return hex;
}

}  // namespace

// For path "/c", UID "a b@x" and an event, the result is "/c/a%20b%40x.ics". An empty path gives a
// leading slash. A digest consists of unreserved characters only, so the loop copies it as it is.
std::string NewItemHref(const std::string& path, const std::string& uid, ItemKind kind) {
    std::string href = path;
    if (href.empty() || href.back() != '/') {
        href += '/';
    }
    const std::string name = NamesAFile(uid) ? uid : UidDigest(uid);
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        const bool unreserved = (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
                                (byte >= '0' && byte <= '9') || c == '-' || c == '.' || c == '_' ||
                                c == '~';
        if (unreserved) {
            href += c;
        } else {
            href += '%';
            // The high four bits give the first digit and the low four the second: '@' is 0x40, so
            // 4 and 0. A character of several UTF-8 bytes is encoded byte by byte.
            href += kHexDigits[byte >> 4];
            href += kHexDigits[byte & 15];
        }
    }
    return href + (kind == ItemKind::Contact ? ".vcf" : ".ics");
}

}  // namespace plendra
