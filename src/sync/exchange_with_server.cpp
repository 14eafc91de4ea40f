// Step 2 of a sync run: the network side, on any thread.
#include "sync/change_listing.h"
#include "sync/dav_client.h"
#include "sync/discovery.h"
#include "sync/item_bodies.h"
#include "sync/sync_plan.h"
#include "sync/sync_run.h"

#include <algorithm>
#include <set>
#include <unordered_map>

namespace plendra {
namespace {

// The state holds every item's body: saving it after each write would cost the square of
// the items.
constexpr int kWritesPerSave = 50;
// Bodies fetched a request, and between two looks at the progress.
constexpr std::size_t kFetchBatch = 50;

// True for a contact with an address book and for any other item with a calendar: the two sides
// are equal when both speak of contacts or neither does.
bool InCollection(CollectionKind collection, ItemKind item) {
    return (item == ItemKind::Contact) == (collection == CollectionKind::AddressBook);
}

DavUrl AsCollection(DavUrl url) {
    if (url.path.empty() || url.path.back() != '/') {
        url.path += '/';
    }
    return url;
}

// One collection's part of the run.
struct CollectionRun {
    // The collection's key in SyncState::collections, empty while exists is false. A remembered
    // key is kept as it was stored, since the state is looked up by it.
    std::string key;
    DavCollection collection;
    // False in a dry run for a collection that would be made first.
    bool exists = true;
    std::vector<LocalItem> local;
    CollectionChanges listed;
    // What the first listing found of every href, by HrefKey: a later listing that finds
    // another ETag found a change made meanwhile.
    std::unordered_map<std::string, std::string> seen_etags;
    std::set<std::string> seen_removed;
    CollectionPlan plan;
    // Set by a successful upload or deletion; without one FinishCollection makes no second
    // listing.
    bool wrote = false;
    // Something waits for the next run, which must list it again: the token stays.
    bool left_over = false;
};

// One sync with the server, used for a single Run. The order matters: settle the collections,
// survey them, weigh the plans together, then take them into the state, send and save. Up to the
// weighing no item on the server is touched, so a dry run or refused deletions can still end it
// there. Failures come back as the error of a Result, while a stop asked for through the progress
// function is a success with outcome_.cancelled set, which has to be tested after a call that may
// stop early.
class Exchange {
  public:
    Exchange(HttpClient& http, SyncState& state, const LocalChanges& local,
             const SyncOptions& options, const SyncStateSaver& save_state,
             const SyncProgress& progress)
        : dav_(http),
          state_(state),
          local_(local),
          options_(options),
          save_state_(save_state),
          progress_(progress) {}

    Result<SyncOutcome> Run() {
        Result<void> ensured = EnsureCollections();
        if (!ensured) {
            return ensured.Error();
        }
        for (std::size_t at = 0; at < runs_.size(); ++at) {
            if (!Going("Получение списка изменений", int(at), int(runs_.size()))) {
                return std::move(outcome_);
            }
            Result<void> surveyed = Survey(runs_[at]);
            if (!surveyed) {
                return surveyed.Error();
            }
            // Survey returns success when it was stopped, with the plan left empty; going on would
            // take that for nothing to do.
            if (outcome_.cancelled) {
                return std::move(outcome_);
            }
        }
        bool too_many = false;
        // Counts and conflicts go into the outcome before either early return, so that a refused
        // run and a dry run can show them. One collection that deletes too much holds back all of
        // them.
        for (const CollectionRun& run : runs_) {
            AddCounts(outcome_.plan, run.plan.counts);
            too_many |= DeletesTooMuch(run.plan.counts);
            for (const ItemNote& note : run.plan.conflicts) {
                outcome_.conflicts.push_back({note.kind, BodyTitle(note.kind, note.body)});
            }
        }
        if (too_many && !options_.allow_deletions) {
            outcome_.deletions_refused = true;
            return std::move(outcome_);
        }
        if (options_.dry_run) {
            return std::move(outcome_);
        }
        for (CollectionRun& run : runs_) {
            TakePlan(run);
        }
        // The state is saved even after CarryOut failed: it already records the uploads that went
        // through, and without that record the next run would find their hrefs taken. The error of
        // CarryOut is reported ahead of a failed save.
        Result<void> carried = CarryOut();
        // A run that changed nothing leaves the file alone: it holds every item's body.
        const Result<void> saved = unsaved_changes_ > 0 ? Save() : Result<void>{};
        if (!carried) {
            return carried.Error();
        }
        if (!saved) {
            return saved.Error();
        }
        return std::move(outcome_);
    }

  private:
    // Called before a step, with done the number already behind it, so a first report is 0 of
    // total. Once set, cancelled is not cleared again; with no progress function the run cannot be
    // stopped.
    bool Going(std::string_view step, int done, int total) {
        if (progress_ && !progress_(step, done, total)) {
            outcome_.cancelled = true;
        }
        return !outcome_.cancelled;
    }

    Result<void> Save() {
        unsaved_changes_ = 0;
        return save_state_ ? save_state_(state_) : Result<void>{};
    }

    // Counts one change to the state and saves on reaching the limit. What TakePlan counted is
    // included: with 60 learnt items the first upload makes 61 and saves at once, and later saves
    // come 50 changes apart.
    Result<void> Wrote() { return ++unsaved_changes_ >= kWritesPerSave ? Save() : Result<void>{}; }

    // Fills runs_ with at most one calendar and one address book. Events and tasks share the
    // calendar, so turning on both still asks for one collection.
    Result<void> EnsureCollections() {
        const SyncKinds& kinds = options_.kinds;
        std::vector<CollectionKind> needed;
        if (kinds.events || kinds.tasks) {
            needed.push_back(CollectionKind::Calendar);
        }
        if (kinds.contacts) {
            needed.push_back(CollectionKind::AddressBook);
        }
        bool learnt = false;
        for (const CollectionKind kind : needed) {
            CollectionRun run;
            // The first remembered collection of the kind is used without discovery, so a change
            // of new_collection_name does not move a sync that is already set up.
            const auto known =
                std::find_if(state_.collections.begin(), state_.collections.end(),
                             [&](const auto& entry) { return entry.second.kind == kind; });
            if (known != state_.collections.end()) {
                Result<DavUrl> url = ParseServerUrl(known->first);
                if (!url) {
                    return url.Error();
                }
                run.key = known->first;
                run.collection = DavCollection{.url = AsCollection(*url), .kind = kind};
            } else {
                Result<std::optional<DavCollection>> chosen = ChooseCollection(kind);
                if (!chosen) {
                    return chosen.Error();
                }
                if (!*chosen) {
                    run.exists = false;
                } else {
                    run.collection = std::move(**chosen);
                    run.key = run.collection.url.Text();
                    if (!options_.dry_run) {
                        state_.collections[run.key] = SyncedCollection{.kind = kind};
                        learnt = true;
                    }
                }
            }
            for (const LocalItem& item : local_.items) {
                if (InCollection(kind, item.kind)) {
                    run.local.push_back(item);
                }
            }
            runs_.push_back(std::move(run));
        }
        // Saved before any listing, so that a run stopped or failing in the steps after this one
        // still leaves its collections remembered.
        return learnt ? Save() : Result<void>{};
    }

    // The account's collection of kind named as a new one would be, the server address itself
    // when it is a collection, else one made now; none in a dry run that would make one.
    Result<std::optional<DavCollection>> ChooseCollection(CollectionKind kind) {
        Result<DavUrl> address = ParseServerUrl(state_.account.server_url);
        if (!address) {
            return address.Error();
        }
        Result<std::vector<DavCollection>> found = DiscoverCollections(dav_, *address, kind);
        if (!found) {
            return found.Error();
        }
        // One result at the very path of the address means that the address is itself a
        // collection; it is taken whatever its name or components.
        if (found->size() == 1 && found->front().url.path == AsCollection(*address).path) {
            return std::optional<DavCollection>(std::move(found->front()));
        }
        for (DavCollection& collection : *found) {
            // A calendar has to take every enabled component: with events and tasks both on, one
            // that lists only VEVENT is passed by; with tasks off it will do.
            const bool takes = kind == CollectionKind::AddressBook ||
                               ((collection.events || !options_.kinds.events) &&
                                (collection.tasks || !options_.kinds.tasks));
            if (collection.display_name == options_.new_collection_name && takes) {
                return std::optional<DavCollection>(std::move(collection));
            }
        }
        // This check stands ahead of CreateCollection, the one call here that changes the server.
        if (options_.dry_run) {
            return std::optional<DavCollection>();
        }
        Result<DavUrl> home = FindHomeSet(dav_, *address, kind);
        if (!home) {
            return home.Error();
        }
        Result<DavCollection> made =
            CreateCollection(dav_, *home, kind, options_.new_collection_name);
        if (!made) {
            return made.Error();
        }
        return std::optional<DavCollection>(std::move(*made));
    }

    // Lists the collection's changes, fetches the bodies not known unchanged, and plans.
    Result<void> Survey(CollectionRun& run) {
        static const SyncedCollection kNoItems;
        // A dry run remembers no collection it found.
        const auto remembered = state_.collections.find(run.key);
        const SyncedCollection& known =
            remembered == state_.collections.end() ? kNoItems : remembered->second;
        std::vector<RemoteChange> remote;
        if (run.exists) {
            Result<CollectionChanges> listed = ListChanges(dav_, run.collection, known.sync_token);
            if (!listed) {
                return listed.Error();
            }
            run.listed = std::move(*listed);
            // Keyed by HrefKey because the listing may spell an href otherwise than the state
            // does; compared as written, such an item could look both new and gone.
            std::unordered_map<std::string, const SyncedItem*> by_key;
            for (const auto& [href, item] : known.items) {
                by_key[HrefKey(href)] = &item;
            }
            std::vector<std::string> to_fetch;
            std::set<std::string> listed_keys;
            for (const RemoteItem& item : run.listed.changed) {
                const std::string key = HrefKey(item.href);
                listed_keys.insert(key);
                run.seen_etags[key] = item.etag;
                const auto found = by_key.find(key);
                // Only a new item or one with another ETag is fetched. If the state holds "a" for
                // an href and the listing says "a" too, the body is already known and the item
                // adds nothing to remote.
                if (found == by_key.end() || found->second->etag != item.etag) {
                    to_fetch.push_back(item.href);
                }
            }
            for (const std::string& href : run.listed.removed) {
                remote.push_back(RemoteChange{.href = href, .removed = true});
            }
            // A complete listing names what there is, so an item the state holds and the listing
            // lacks is gone. A listing of changes since a token leaves out unchanged items, and
            // the same test would count them as removed.
            if (run.listed.complete) {
                for (const auto& [href, item] : known.items) {
                    if (!listed_keys.contains(HrefKey(href))) {
                        remote.push_back(RemoteChange{.href = href, .removed = true});
                    }
                }
            }
            // For 120 hrefs this fetches 50, 50 and 20, reporting 0, 50 and 100 of 120 beforehand.
            // The min keeps the end of the last batch inside to_fetch.
            for (std::size_t first = 0; first < to_fetch.size(); first += kFetchBatch) {
                if (!Going("Получение записей", int(first), int(to_fetch.size()))) {
                    return {};
                }
                const auto begin = to_fetch.begin() + std::ptrdiff_t(first);
                Result<void> fetched = Fetch(
                    run,
                    {begin, begin + std::ptrdiff_t(std::min(kFetchBatch, to_fetch.size() - first))},
                    remote);
                if (!fetched) {
                    return fetched;
                }
            }
            // Gathered after the fetches, since Fetch adds removals of its own for items that
            // vanished after the listing.
            for (const RemoteChange& change : remote) {
                if (change.removed) {
                    run.seen_removed.insert(HrefKey(change.href));
                }
            }
        }
        // Also reached for a collection that does not exist yet, with an empty key, path and
        // remote list, so a dry run still gets a plan from the local items.
        run.plan = PlanCollection(run.key, run.collection.url.path, known, run.local, remote,
                                  options_, local_.identities_lost);
        return {};
    }

    Result<void> Fetch(CollectionRun& run, const std::vector<std::string>& hrefs,
                       std::vector<RemoteChange>& remote) {
        Result<FetchedItems> fetched = FetchItems(dav_, run.collection, hrefs);
        if (!fetched) {
            return fetched.Error();
        }
        for (FetchedItem& item : fetched.Value().items) {
            RemoteChange change{.href = std::move(item.href), .etag = std::move(item.etag)};
            // The ETag of the listing serves when the fetch gives none; HrefKey bridges a
            // different spelling in the two answers.
            if (change.etag.empty()) {
                change.etag = run.seen_etags[HrefKey(change.href)];
            }
            change.kind = run.collection.kind == CollectionKind::AddressBook
                              ? ItemKind::Contact
                              : CalendarItemKind(item.body);
            change.uid = BodyUid(change.kind, item.body);
            // A body whose fields cannot be read is passed on all the same, with the reason in why
            // and no field hash set, so that PlanCollection learns of it.
            const Result<Lines> fields = BodyFields(change.kind, item.body, options_.today);
            if (fields) {
                change.field_hash = FieldHash(change.kind, *fields);
            } else {
                change.why = fields.Error().message;
            }
            change.body = std::move(item.body);
            remote.push_back(std::move(change));
        }
        for (std::string& href : fetched.Value().missing) {
            remote.push_back(RemoteChange{.href = std::move(href), .removed = true});
        }
        return {};
    }

    // What the plan hands to step 3 and what the state learns before anything is sent.
    void TakePlan(CollectionRun& run) {
        CollectionPlan& plan = run.plan;
        auto append = [](auto& to, auto& from) {
            to.insert(to.end(), std::make_move_iterator(from.begin()),
                      std::make_move_iterator(from.end()));
        };
        append(outcome_.incoming, plan.incoming);
        append(outcome_.deleted_on_server, plan.deleted_on_server);
        append(outcome_.relinked, plan.relinked);
        append(outcome_.relinked_on_server, plan.relinked_on_server);
        for (const ItemNote& note : plan.passed_over) {
            // The file's name finds an item that has no title on the server.
            const std::string path = DecodedPath(note.href);
            outcome_.passed_over.push_back("«" + BodyTitle(note.kind, note.body) + "» (" +
                                           path.substr(path.rfind('/') + 1) + "): " + note.why);
        }
        if (!run.exists) {
            return;
        }
        SyncedCollection& known = state_.collections[run.key];
        unsaved_changes_ += int(plan.learnt.size() + plan.forgotten.size());
        // An href forgotten for one item may be learnt for another that took its place.
        for (const std::string& href : plan.forgotten) {
            known.items.erase(href);
        }
        for (auto& [href, item] : plan.learnt) {
            known.items[href] = std::move(item);
        }
    }

    // Uploads go ahead of deletions within a collection, and a collection is finished before the
    // next begins, so a stop in the second does not take away the token the first has earned. The
    // collection that was stopped skips FinishCollection and gets no new token.
    Result<void> CarryOut() {
        int total = 0;
        for (const CollectionRun& run : runs_) {
            total += int(run.plan.uploads.size() + run.plan.deletions.size());
        }
        int done = 0;
        for (CollectionRun& run : runs_) {
            if (!run.exists) {
                continue;
            }
            SyncedCollection& known = state_.collections[run.key];
            for (const PlannedUpload& upload : run.plan.uploads) {
                if (!Going("Отправка", done++, total)) {
                    return {};
                }
                Result<void> sent = Send(run, known, upload);
                if (!sent) {
                    return sent;
                }
            }
            for (const PlannedDeletion& deletion : run.plan.deletions) {
                if (!Going("Удаление на сервере", done++, total)) {
                    return {};
                }
                Result<void> deleted = Delete(run, known, deletion);
                if (!deleted) {
                    return deleted;
                }
            }
            Result<void> finished = FinishCollection(run, known);
            if (!finished) {
                return finished;
            }
        }
        return {};
    }

    // Sends one item and records it in known once it is written. Success does not mean that it
    // was: a refused body or a failed condition may only set left_over, and the rest of the run
    // goes on.
    Result<void> Send(CollectionRun& run, SyncedCollection& known, const PlannedUpload& upload) {
        Result<DavUrl> url = ResolveReference(run.collection.url, upload.href);
        if (!url) {
            return url.Error();
        }
        const char* type = upload.kind == ItemKind::Contact ? "text/vcard; charset=utf-8"
                                                            : "text/calendar; charset=utf-8";
        DavStatusError refused;
        Result<WriteOutcome> written =
            dav_.Put(*url, upload.body, type, WriteCondition{upload.if_match}, &refused);
        // The server turned down this one body, which says nothing about the other items, so it is
        // noted in the outcome and the run continues. Other errors end the sending.
        if (!written && refused.body_refused) {
            outcome_.not_sent.push_back("«" + BodyTitle(upload.kind, upload.body) +
                                        "»: " + written.Error().message);
            run.left_over = true;
            return {};
        }
        if (!written) {
            return written.Error();
        }
        switch (written->status) {
            case WriteStatus::Written:
                known.items[upload.href] = SyncedItem{upload.uid, upload.kind, written->etag,
                                                      upload.field_hash, upload.body};
                ++outcome_.sent;
                run.wrote = true;
                return Wrote();
            case WriteStatus::PreconditionFailed:
                // Without if_match the item was meant to be new, so the failure means that the
                // href exists already. With one, the item on the server no longer has the ETag the
                // plan counted on, and the upload waits for the next run.
                if (upload.if_match.empty()) {
                    return LinkExisting(run, known, upload);
                }
                run.left_over = true;
                return {};
            case WriteStatus::UidConflict:
                // Neither server names the resource that holds the UID; it was made after
                // the listing, so the next listing, from the same token, shows it and the
                // plan links it.
                run.left_over = true;
                return {};
        }
        return {};
    }

    // A new item's href is taken: a run cut after the upload, before the state was saved,
    // put it there. The same fields link it; anything else waits for the next run.
    Result<void> LinkExisting(CollectionRun& run, SyncedCollection& known,
                              const PlannedUpload& upload) {
        Result<FetchedItems> fetched = FetchItems(dav_, run.collection, {upload.href});
        if (!fetched) {
            return fetched.Error();
        }
        for (FetchedItem& item : fetched.Value().items) {
            const std::optional<std::string> hash =
                BodyFieldHash(upload.kind, item.body, options_.today);
            // An upload without a field hash can only be compared as a whole body. With one, an
            // empty optional from BodyFieldHash equals no hash, and the item is not linked.
            const bool alike =
                upload.field_hash.empty() ? item.body == upload.body : hash == upload.field_hash;
            // The UID must agree as well: two different items can have the same fields.
            if (alike && BodyUid(upload.kind, item.body) == upload.uid) {
                known.items[upload.href] = SyncedItem{upload.uid, upload.kind, item.etag,
                                                      upload.field_hash, std::move(item.body)};
                return Wrote();
            }
        }
        run.left_over = true;
        return {};
    }

    Result<void> Delete(CollectionRun& run, SyncedCollection& known,
                        const PlannedDeletion& deletion) {
        Result<WriteStatus> deleted =
            dav_.DeleteItem(run.collection.url, deletion.href, deletion.etag);
        if (!deleted) {
            return deleted.Error();
        }
        if (*deleted == WriteStatus::Written) {
            known.items.erase(deletion.href);
            ++outcome_.deleted_remote;
            run.wrote = true;
            return Wrote();
        }
        // Changed there meanwhile: the next run downloads it, an edit beating a delete.
        run.left_over = true;
        return {};
    }

    // The collection listed once more from the token the run started with, when it wrote:
    // the ETags the uploads did not return, and a token that includes the run's own writes,
    // so that the next run finds nothing to fetch.
    Result<void> FinishCollection(CollectionRun& run, SyncedCollection& known) {
        std::string token = run.listed.sync_token;
        if (run.wrote) {
            Result<CollectionChanges> again = ListChanges(dav_, run.collection, known.sync_token);
            if (!again) {
                return again.Error();
            }
            // Built from the state after the writes: it has the uploads and lacks the deleted
            // items, so the run's own deletions are not taken for somebody else's below. The
            // pointers stay valid because nothing is added to or erased from known.items here.
            std::unordered_map<std::string, SyncedItem*> by_key;
            for (auto& [href, item] : known.items) {
                by_key[HrefKey(href)] = &item;
            }
            std::set<std::string> listed_keys;
            for (const RemoteItem& item : again->changed) {
                const std::string key = HrefKey(item.href);
                listed_keys.insert(key);
                // Say the state holds ETag "a" and the first listing gave "b", a change step 3 has
                // yet to take in. A second "b" is that same change and is ignored; "c" is a newer
                // one and sets left_over. An upload whose ETag the state already has passes
                // unnoticed, and an item unknown to both the state and the first listing counts as
                // new.
                const auto found = by_key.find(key);
                if (found != by_key.end() && found->second->etag.empty()) {
                    found->second->etag = item.etag;
                    ++unsaved_changes_;
                } else if ((found == by_key.end() || found->second->etag != item.etag) &&
                           run.seen_etags[key] != item.etag) {
                    run.left_over = true;  // changed there meanwhile
                }
            }
            // Deleted there meanwhile; those the first listing found gone are step 3's.
            for (const std::string& href : again->removed) {
                const std::string key = HrefKey(href);
                run.left_over |= by_key.contains(key) && !run.seen_removed.contains(key);
            }
            if (again->complete) {
                for (const auto& [key, item] : by_key) {
                    run.left_over |= !listed_keys.contains(key) && !run.seen_removed.contains(key);
                }
            }
            token = again->sync_token;
        }
        // The token goes into the outcome and not into the state, since what was downloaded is not
        // applied yet. Without a token here, the next listing can start from the old one and show
        // the left-over changes again.
        if (!run.left_over && !outcome_.cancelled) {
            outcome_.sync_tokens[run.key] = token;
        }
        return {};
    }

    DavClient dav_;
    // References, not copies: the caller's objects must live until Run returns. state_ is changed
    // in place, also by a run that ends in an error.
    SyncState& state_;
    const LocalChanges& local_;
    const SyncOptions& options_;
    const SyncStateSaver& save_state_;
    const SyncProgress& progress_;
    std::vector<CollectionRun> runs_;
    SyncOutcome outcome_;
    int unsaved_changes_ = 0;
};

}  // namespace

Result<SyncOutcome> ExchangeWithServer(HttpClient& http, SyncState& state,
                                       const LocalChanges& local, const SyncOptions& options,
                                       const SyncStateSaver& save_state,
                                       const SyncProgress& progress) {
    return Exchange(http, state, local, options, save_state, progress).Run();
}

}  // namespace plendra
