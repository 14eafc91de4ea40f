#pragma once

#include "storage/encrypted_file.h"
#include "storage/result.h"
#include "sync/dav_requests.h"
#include "sync/server_key.h"

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace plendra {

enum class ItemKind { Event, Task, Contact };

// What the last sync knew of one item of a collection. The record it maps to is found by uid
// in the identities file, never here.
struct SyncedItem {
    std::string uid;
    ItemKind kind = ItemKind::Event;
    std::string etag;  // verbatim, as the server sent it
    // The hash of the record's fields at the last sync, to tell a local edit.
    std::string field_hash;
    // The server's last body, into which a local edit is merged.
    std::string body;

    friend bool operator==(const SyncedItem&, const SyncedItem&) = default;
};

struct SyncedCollection {
    CollectionKind kind = CollectionKind::Calendar;
    std::string sync_token;
    std::string ctag;
    std::map<std::string, SyncedItem> items;  // by href, verbatim

    friend bool operator==(const SyncedCollection&, const SyncedCollection&) = default;
};

// The account; its password is never part of the state.
struct SyncAccount {
    std::string server_url;
    std::string user;

    friend bool operator==(const SyncAccount&, const SyncAccount&) = default;
};

// The kinds of records a sync takes.
struct SyncKinds {
    bool events = true;
    bool tasks = true;
    bool contacts = true;

    bool Takes(ItemKind kind) const;

    friend bool operator==(const SyncKinds&, const SyncKinds&) = default;
};

// How the account is synced: the kinds, and whether the program syncs by itself after the
// login and every interval_minutes.
struct SyncSettings {
    SyncKinds kinds;
    bool automatic = false;
    int interval_minutes = 30;

    friend bool operator==(const SyncSettings&, const SyncSettings&) = default;
};

inline constexpr int kMinSyncInterval = 1;
inline constexpr int kMaxSyncInterval = 1440;

// Everything a sync keeps between runs, beside the database in db/<name>.sync.
struct SyncState {
    SyncAccount account;
    SyncSettings settings;
    AcceptedKeys accepted_keys;
    std::map<std::string, SyncedCollection> collections;  // by address

    friend bool operator==(const SyncState&, const SyncState&) = default;
};

// db/<name>.sync beside db/<name>.tdb.
std::filesystem::path SyncStatePath(const std::filesystem::path& database_file);

// The file's text: a version line, then one line for the account, one for its settings (which
// a file without it has at their defaults), each accepted key, each collection followed by its
// items, and a closing line. Every value is percent-escaped
// wherever a byte could end a value or a line, so no byte a server sends can break a line.
std::string SyncStateText(const SyncState& state);
// The state of text; an error naming the line that is not as SyncStateText writes it, or the
// unknown version.
Result<SyncState> ParseSyncState(std::string_view text);

struct LoadedSyncState {
    SyncState state;
    // Why the file there was not used: damaged, of an unknown version or unreadable. The
    // state is then empty, which costs the next sync a full listing and never a record: the
    // records live in the database, and the listing matches them to the server's items anew.
    std::optional<Error> problem;
};

// The only two functions that touch the file, which takes the database's form: key is the
// database's when it is encrypted (storage/companion_file.h). A missing file is an empty state
// without a problem.
LoadedSyncState LoadSyncState(const std::filesystem::path& file, const DatabaseKey* key = nullptr);
// Replaces the file atomically, private to its owner, encrypted under key when there is one.
Result<void> SaveSyncState(const std::filesystem::path& file, const SyncState& state,
                           const DatabaseKey* key = nullptr);

}  // namespace plendra
