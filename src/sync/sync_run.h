#pragma once

#include "records/calendar_day.h"
#include "storage/blocks.h"
#include "storage/database_text.h"
#include "storage/record_identities.h"
#include "storage/result.h"
#include "sync/http_client.h"
#include "sync/sync_state.h"

#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace plendra {

// A sync of one user database with its account, in three steps, so that the program runs the
// network step on a worker thread that never touches the database text:
//   1. PrepareSync, on the text's thread: every record of the kinds synced with its UID and
//      field hash, and the bodies of those changed since the last sync. The caller writes the
//      identities it minted before step 2, so that a run cut after an upload finds them again.
//   2. ExchangeWithServer, on any thread: lists the server's changes, fetches their bodies,
//      plans, uploads and deletes on the server, and saves the state as it goes.
//   3. ApplyServerChanges, on the text's thread, as one change of the text (ChangeAndSave; in
//      the program ChangeDatabase), then FinishSync and a save of the state.
// The CLI runs them one after another.

enum class ConflictChoice {
    KeepBoth,  // the server's version replaces the record; the local one becomes a new record
    Local,     // the local version goes to the server
    Server,    // the server's version replaces the record
};

struct SyncOptions {
    SyncKinds kinds;
    ConflictChoice on_conflict = ConflictChoice::KeepBoth;
    // A plan that would empty a side, or delete more than 20 items and more than half of a
    // side, is carried out only with this.
    bool allow_deletions = false;
    // Lists and plans, sends nothing that changes the server, writes nothing.
    bool dry_run = false;
    CalendarDay today{};
    // The IANA zone the program's local times are in; floating times when empty.
    std::string zone;
    // The name a collection made for the account gets.
    std::string new_collection_name = "Plendra";
};

// A record of the kinds synced, as step 1 found it.
struct LocalItem {
    std::string uid;
    ItemKind kind = ItemKind::Event;
    RecordNumber number = 0;
    std::string field_hash;
    // Only for a record new or changed since the last sync: what goes to the server, the
    // local version a conflict would keep (under conflict_uid) and its UID.
    std::string upload_body;
    std::string conflict_body;
    std::string conflict_uid;
};

struct LocalChanges {
    std::vector<LocalItem> items;
    // The identities file was missing or unreadable while the state has items: no item missing
    // locally counts as deleted. (Records without an identity are matched to the state's items
    // by field hash in every run, before any UID is minted.)
    bool identities_lost = false;
    int relinked = 0;
    // Records that had no identity and were given a new UID now.
    int minted = 0;
    // Records whose upload body could not be made (a date line that is no number), by title.
    std::vector<std::string> not_sent;
};

// Whether the identities file beside database_file is missing or cannot be opened. Its age
// tells nothing: the file is rewritten only by changes that give or move an identity.
bool IdentitiesLost(const std::filesystem::path& database_file);

// Step 1. identities: as read from the identities file; they gain the UIDs minted and relinked
// here, for the caller to write before step 2 when any were (a run that finds every record
// with its identity leaves the file alone).
LocalChanges PrepareSync(const DatabaseText& text, RecordIdentities& identities,
                         const SyncState& state, const SyncOptions& options, bool identities_lost);

// An item of the server to write into the database: new there or changed there.
struct IncomingItem {
    std::string collection;  // the state's key of its collection
    std::string href;
    std::string etag;
    ItemKind kind = ItemKind::Event;
    std::string uid;
    std::string body;
    // When it replaces a record that was edited locally too (keep both): the local version,
    // already on the server under its own UID, kept as a new record.
    std::string conflict_copy_uid;
    std::string conflict_copy_body;
};

struct SyncConflict {
    ItemKind kind = ItemKind::Event;
    std::string title;
};

// The plan of a run, in counts: what a dry run prints and a refused one explains.
struct SyncPlan {
    int download = 0;        // new or changed on the server
    int upload_new = 0;      // new locally
    int upload_changed = 0;  // changed locally
    int delete_local = 0;    // deleted on the server
    int delete_remote = 0;   // deleted locally
    int conflicts = 0;
    int server_items = 0;  // how many items the server holds, before the run
    int local_items = 0;
};

struct SyncOutcome {
    SyncPlan plan;
    // The plan deletes more than a run may without the user's word (allow_deletions): nothing
    // was sent.
    bool deletions_refused = false;
    std::vector<IncomingItem> incoming;
    // Records the server no longer has, unchanged locally since the last sync.
    std::vector<LocalItem> deleted_on_server;
    // Local records found on the server under another UID (a lost identity matched by field
    // hash): the record takes the server item's UID.
    std::vector<std::pair<LocalItem, std::string>> relinked;
    // The server items those records now stand for. The state learns them in FinishSync, as it
    // does the incoming ones, once the records carry their UIDs: learnt earlier, a run cut
    // before step 3 would take the record for deleted.
    std::vector<IncomingItem> relinked_on_server;
    int sent = 0;
    int deleted_remote = 0;
    std::vector<SyncConflict> conflicts;
    // The server's items the import passes over stay untouched there: by title and why.
    std::vector<std::string> passed_over;
    // Records whose body the server refused, by title and why; sent again by the next run.
    std::vector<std::string> not_sent;
    // The tokens to store once the run has fully succeeded, by collection. A collection that
    // left something to the next run (a 412, a change made meanwhile) has none, so that the
    // next listing shows it again.
    std::map<std::string, std::string> sync_tokens;
    // The run stopped at the progress's word; everything done so far is kept, and the run did
    // not fully succeed.
    bool cancelled = false;
};

// Saves the state (atomically, in the database's form); called as the run goes.
using SyncStateSaver = std::function<Result<void>(const SyncState&)>;
// Reports the step ("Получение списка изменений", "Отправка", ...) and how far it is; false
// stops the run at the next item, keeping everything done so far.
using SyncProgress = std::function<bool(std::string_view step, int done, int total)>;

// Step 2. The collections are the state's; a state without them takes the account's
// (state.account) calendar and address book named options.new_collection_name, or the
// server address itself when it is one, and makes one when there is none.
// Uploads go with If-None-Match: * to <collection>/<uid>.ics|.vcf (the UID percent-encoded)
// or If-Match; deletions with If-Match. A 412 leaves the item to the next run; a UID already
// on the server under another href links that resource. state gains every upload and
// deletion as it is done, the conflict copies with an empty field hash (they are not in the
// database yet), the items found alike on both sides and the ETags a server changed alone;
// the items to download, the relinked ones, those deleted on the server (by UID) and the
// tokens are taken by FinishSync.
Result<SyncOutcome> ExchangeWithServer(HttpClient& http, SyncState& state,
                                       const LocalChanges& local, const SyncOptions& options,
                                       const SyncStateSaver& save_state,
                                       const SyncProgress& progress = {});

// What step 3 did.
struct AppliedSync {
    int received = 0;
    int sent = 0;
    int deleted = 0;  // on either side
    // The outcome's, then those found only in step 3.
    std::vector<SyncConflict> conflicts;
    // The server's items left out: those of the outcome, then "title: why" of each incoming
    // item step 3 left out.
    std::vector<std::string> passed_over;
    // The incoming items left out, by collection and href: on the server, not in the database.
    std::set<std::pair<std::string, std::string>> passed_over_items;
};

// Step 3, the body of one change of text: writes the incoming items (replacing the records
// with their UIDs, adding the new ones and the conflict copies, numbered from the counter of
// counter_base), deletes the records deleted on the server, and gives relinked records their
// server UIDs. A record whose field hash is no longer the one step 1 saw was edited meanwhile:
// it is never deleted, and an incoming version of it is a conflict, kept both ways (the local
// one, marked as a conflict copy, takes a new UID and goes to the server on the next run). An
// incoming item the import passes over (or a second one with a UID already written) is listed
// and left out. identities: those the records have now, as read from the identities file when
// step 3 begins (a record the user edited meanwhile has a new number).
Result<void> ApplyServerChanges(DatabaseText& text, const RecordIdentities& identities,
                                const LocalChanges& local, const SyncOutcome& outcome,
                                const SyncOptions& options,
                                const std::filesystem::path& counter_base, AppliedSync& applied);

// After the change of step 3 was saved: the state learns the items written (their field
// hashes as the text now holds them, their bodies and ETags; an item passed over with an empty
// hash), the conflict copies their hashes and the relinked server items their entries, and
// forgets the items deleted on the server; when the run fully succeeded, the new tokens.
// identities: as the identities file holds them after the save of step 3 (RecordIdentities::Read:
// the save writes what the change noted), so that the records written are found by their UIDs. The
// result text "Получено N, отправлено M, удалено K, конфликтов C".
std::string FinishSync(SyncState& state, const DatabaseText& text,
                       const RecordIdentities& identities, const SyncOutcome& outcome,
                       const AppliedSync& applied, bool fully_succeeded);

}  // namespace plendra
