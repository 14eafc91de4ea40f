#pragma once

#include "sync/dav_url.h"
#include "sync/sync_run.h"
#include "sync/sync_state.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plendra {

// What a run learnt of one href of a collection: gone from the server, or its body fetched
// because its ETag was not the state's. Hrefs the listing did not name, or named with the
// state's ETag, are unchanged and take no entry.
struct RemoteChange {
    std::string href;  // verbatim, as the server listed it
    bool removed = false;
    // Of a fetched body:
    std::string etag;
    std::string body;
    ItemKind kind = ItemKind::Event;
    std::string uid;
    // The hash of the record the body imports as; none when the import passes it over, for
    // the reason in why.
    std::optional<std::string> field_hash;
    std::string why;
};

struct PlannedUpload {
    std::string href;
    std::string uid;
    ItemKind kind = ItemKind::Event;
    std::string body;
    // What the state keeps once it is written; empty for a conflict copy, which is not in the
    // database until the server's changes are applied.
    std::string field_hash;
    // Empty: the item is new (If-None-Match: *); else the ETag it must still have.
    std::string if_match;
};

struct PlannedDeletion {
    std::string href;
    std::string etag;
};

// A server item the user is told about: a conflict, or an item the import passes over.
struct ItemNote {
    ItemKind kind = ItemKind::Event;
    std::string href;
    std::string body;
    std::string why;  // for an item passed over
};

// What one collection's run does, decided before anything is sent.
struct CollectionPlan {
    std::vector<PlannedUpload> uploads;
    std::vector<PlannedDeletion> deletions;
    std::vector<IncomingItem> incoming;
    std::vector<LocalItem> deleted_on_server;
    std::vector<std::pair<LocalItem, std::string>> relinked;
    std::vector<IncomingItem> relinked_on_server;
    // State entries known now without a request: items found equal on both sides, ETags the
    // server changed without a change of content, items the import passes over.
    std::map<std::string, SyncedItem> learnt;
    // Hrefs gone from both sides.
    std::vector<std::string> forgotten;
    std::vector<ItemNote> conflicts;
    std::vector<ItemNote> passed_over;
    SyncPlan counts;
};

// The plan of the collection the state knows as state, at path (where new items go): local
// holds the records of its kinds as step 1 found them, remote what the listing and fetching
// of this run found. Pure: the same arguments give the same plan.
CollectionPlan PlanCollection(const std::string& collection_key, const std::string& path,
                              const SyncedCollection& state, const std::vector<LocalItem>& local,
                              const std::vector<RemoteChange>& remote, const SyncOptions& options,
                              bool identities_lost);

// Whether counts delete more than a run may without the user's word: all items of a side, or
// more than 20 and more than half of them.
bool DeletesTooMuch(const SyncPlan& counts);

// counts added into total.
void AddCounts(SyncPlan& total, const SyncPlan& counts);

// Where a new item of kind with uid goes in the collection at path: the UID percent-encoded,
// so that no UID makes a path of its own; the hex SHA-256 of a UID that names no file on every
// server (one with a '/', '?', '#', ':' or a control character, or longer than 200 bytes). The
// same for a UID in every run.
std::string NewItemHref(const std::string& path, const std::string& uid, ItemKind kind);

}  // namespace plendra
