// The plan of one collection's run over the whole matrix of what each side did, and the guard
// against mass deletions. Each case's plan is written as a line of actions, so that the table
// shows everything a case does and a case that does one thing more fails.
#include "sync/sync_plan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>

namespace plendra {
namespace {

// The same collection as a URL and as a path. The state's hrefs are paths, while one case below
// has the server name an item by its full URL.
const std::string kCollection = "http://127.0.0.1/c/";
const std::string kPath = "/c/";

// Writes a plan as text: one phrase for each action, sorted and joined with "; ", so a plan that
// does nothing gives "". The counts are left out; CountsWhatEachSideHoldsAndDoes checks them.
std::string Describe(const CollectionPlan& plan) {
    std::vector<std::string> actions;
    for (const PlannedUpload& upload : plan.uploads) {
        // "put /c/a.ics if e1 a h2" reads as href, the ETag the server must still have, UID and
        // field hash. "new" stands for an upload without such an ETag, "-" for one without a hash,
        // as conflict copies are.
        actions.push_back("put " + upload.href + " " +
                          (upload.if_match.empty() ? "new" : "if " + upload.if_match) + " " +
                          upload.uid + " " + (upload.field_hash.empty() ? "-" : upload.field_hash));
    }
    for (const PlannedDeletion& deletion : plan.deletions) {
        actions.push_back("delete " + deletion.href + " " + deletion.etag);
    }
    for (const IncomingItem& item : plan.incoming) {
        // " copy a-copy" follows only where the local version is to be kept as a record of its own
        // beside the incoming one.
        actions.push_back(
            "in " + item.href + " " + item.uid +
            (item.conflict_copy_uid.empty() ? "" : " copy " + item.conflict_copy_uid));
    }
    for (const LocalItem& item : plan.deleted_on_server) {
        actions.push_back("gone " + item.uid);
    }
    for (const auto& [local, uid] : plan.relinked) {
        // The local record's UID comes first, then the UID of the server item it is tied to:
        // "relink y>x".
        actions.push_back("relink " + local.uid + ">" + uid);
    }
    for (const auto& [href, item] : plan.learnt) {
        // What the state is to hold for an href from now on, without a transfer of the item: UID,
        // ETag and field hash, with "-" for an item that has no hash.
        actions.push_back("learn " + href + " " + item.uid + " " + item.etag + " " +
                          (item.field_hash.empty() ? "-" : item.field_hash));
    }
    for (const std::string& href : plan.forgotten) {
        actions.push_back("forget " + href);
    }
    for (const ItemNote& note : plan.conflicts) {
        actions.push_back("conflict " + note.href);
    }
    for (const ItemNote& note : plan.passed_over) {
        actions.push_back("pass " + note.href);
    }
    // Sorting makes the text independent of the order within and between the plan's lists, so the
    // expected strings are written in alphabetical order: conflict, delete, forget, gone, in,
    // learn, pass, put, relink.
    std::sort(actions.begin(), actions.end());
    std::string text;
    for (const std::string& action : actions) {
        text += (text.empty() ? "" : "; ") + action;
    }
    return text;
}

// What the database holds for item a: no record, one with the state's hash h1, one with hash h2
// and bodies to send, or one with hash h2 and no bodies.
enum class Local { None, Same, Edited, Unsendable };
// What the server reports for /c/a.ics. Same reports nothing and Removed a removal; the others
// bring the item with the new ETag e2 and differ in body, field hash or UID.
enum class Server {
    Same,
    NewEtagSameBody,
    NewEtagSameFields,
    Edited,
    EditedAlike,
    Removed,
    Unimportable,
    // Another device put an item of another UID under the href.
    Replaced
};

// One row of the matrix: what names it in a failure, local and server choose the input that the
// loop below builds, and expected is the text Describe must give.
struct KnownCase {
    const char* what;
    Local local;
    Server server;
    std::string expected;
    // Rows that set a flag further down fill this place with {}, which is the enum's zero value
    // and not this default. The row with copy_sent expects both versions kept, so it relies on
    // KeepBoth being zero.
    ConflictChoice choice = ConflictChoice::KeepBoth;
    // Passed on to PlanCollection. A record missing here is then no proof of a deletion: the row
    // expects "" where the same input otherwise gives "delete /c/a.ics e1".
    bool identities_lost = false;
    // The state's item is on the server only: the import passed it over, or it is a conflict
    // copy not yet written locally.
    bool not_in_database = false;
    // The conflict copy of the local edit is on the server already: a run cut before step 3
    // sent it.
    bool copy_sent = false;
};

// A local record that can be sent. Its bodies and the UID of its conflict copy derive from uid:
// for "a" they are "U-a", "C-a" and "a-copy".
LocalItem Edited(const std::string& uid, const std::string& hash) {
    return LocalItem{.uid = uid,
                     .field_hash = hash,
                     .upload_body = "U-" + uid,
                     .conflict_body = "C-" + uid,
                     .conflict_uid = uid + "-copy"};
}

// An item as fetched from the server. Its ETag is e2 while the states below hold e1, so it counts
// as changed there. A hash of std::nullopt marks an item that the import passes over.
RemoteChange Fetched(const std::string& href, const std::string& uid, const std::string& body,
                     std::optional<std::string> hash, ItemKind kind = ItemKind::Event) {
    return RemoteChange{.href = href,
                        .etag = "e2",
                        .body = body,
                        .kind = kind,
                        .uid = uid,
                        .field_hash = std::move(hash)};
}

// The state knows one item, a, with ETag e1, hash h1 and body B1; each row crosses what happened
// to it here with what happened there.
TEST(SyncPlan, FollowsTheMatrixForItemsTheStateKnows) {
    // How to trace a row: in "edited on both sides, kept both" the local hash is h2 and the
    // server's h3, and both differ from the state's h1. So the server's version comes in under a,
    // and the local one goes out as a new item, a-copy. Where only the ETag changed there, the
    // plan learns e2 and makes the upload conditional on e2, since e1 would no longer match.
    const std::vector<KnownCase> cases = {
        {"nothing changed", Local::Same, Server::Same, ""},
        {"the server rewrote the ETag only", Local::Same, Server::NewEtagSameBody,
         "learn /c/a.ics a e2 h1"},
        {"the server rewrote the body, not the fields", Local::Same, Server::NewEtagSameFields,
         "learn /c/a.ics a e2 h1"},
        {"edited here", Local::Edited, Server::Same, "put /c/a.ics if e1 a h2"},
        {"edited here, ETag rewritten there", Local::Edited, Server::NewEtagSameBody,
         "learn /c/a.ics a e2 h1; put /c/a.ics if e2 a h2"},
        {"deleted here", Local::None, Server::Same, "delete /c/a.ics e1"},
        {"missing here with the identities lost", Local::None, Server::Same, "", {}, true},
        {"missing here, never in the database", Local::None, Server::Same, "", {}, false, true},
        {"edited there", Local::Same, Server::Edited, "in /c/a.ics a"},
        {"deleted here, edited there: it comes back", Local::None, Server::Edited, "in /c/a.ics a"},
        {"not in the database, edited there",
         Local::None,
         Server::Edited,
         "in /c/a.ics a",
         {},
         false,
         true},
        {"deleted there", Local::Same, Server::Removed, "gone a"},
        {"edited here, deleted there: it goes back", Local::Edited, Server::Removed,
         "put /c/a.ics new a h2"},
        {"deleted on both sides", Local::None, Server::Removed, "forget /c/a.ics"},
        {"not in the database, deleted there",
         Local::None,
         Server::Removed,
         "forget /c/a.ics",
         {},
         false,
         true},
        {"edited on both sides, kept both", Local::Edited, Server::Edited,
         "conflict /c/a.ics; in /c/a.ics a copy a-copy; put /c/a-copy.ics new a-copy -"},
        {"edited on both sides, the copy sent by a run cut before writing it here",
         Local::Edited,
         Server::Edited,
         "conflict /c/a.ics; in /c/a.ics a copy a-copy",
         {},
         false,
         false,
         true},
        {"edited on both sides, local wins", Local::Edited, Server::Edited,
         "conflict /c/a.ics; put /c/a.ics if e2 a h2", ConflictChoice::Local},
        {"edited on both sides, server wins", Local::Edited, Server::Edited,
         "conflict /c/a.ics; in /c/a.ics a", ConflictChoice::Server},
        {"edited alike on both sides", Local::Edited, Server::EditedAlike,
         "learn /c/a.ics a e2 h2"},
        {"edited here without a body to send, edited there", Local::Unsendable, Server::Edited, ""},
        {"edited here without a body to send", Local::Unsendable, Server::Same, ""},
        {"replaced there by another item", Local::Same, Server::Replaced, "gone a; in /c/a.ics b"},
        {"deleted here, replaced there by another item", Local::None, Server::Replaced,
         "forget /c/a.ics; in /c/a.ics b"},
        {"edited here, replaced there by another item: it goes back beside it", Local::Edited,
         Server::Replaced, "in /c/a.ics b; put /c/a-copy.ics new a h2"},
        {"edited there into what the import passes over", Local::Same, Server::Unimportable,
         "learn /c/a.ics a e2 h1; pass /c/a.ics"},
        {"deleted here, edited there into what the import passes over", Local::None,
         Server::Unimportable, "learn /c/a.ics a e2 -; pass /c/a.ics"},
    };
    for (const KnownCase& c : cases) {
        SCOPED_TRACE(c.what);
        SyncedCollection state;
        // An empty hash is how the state marks an item that has no record here. With it, a missing
        // record is not taken for a deletion and the item stays on the server.
        state.items["/c/a.ics"] =
            SyncedItem{"a", ItemKind::Event, "e1", c.not_in_database ? "" : "h1", "B1"};
        if (c.copy_sent) {
            // The body is the "C-a" that Edited("a", "h2") gives as its conflict body. With the
            // copy in the state the plan still brings in both records, but no longer holds a put
            // for a-copy.
            state.items["/c/a-copy.ics"] = SyncedItem{"a-copy", ItemKind::Event, "e1", "", "C-a"};
        }
        std::vector<LocalItem> local;
        if (c.local == Local::Same) {
            local.push_back(LocalItem{.uid = "a", .field_hash = "h1"});
        } else if (c.local == Local::Edited) {
            local.push_back(Edited("a", "h2"));
        } else if (c.local == Local::Unsendable) {
            // The hash differs from h1, so the record counts as edited, but there is no body to
            // upload. The rows expect an empty plan, even when the server's version changed too.
            local.push_back(LocalItem{.uid = "a", .field_hash = "h2"});
        }
        std::vector<RemoteChange> remote;
        switch (c.server) {
            // The remote list holds changes only, so an item missing from it is unchanged, not
            // deleted.
            case Server::Same:
                break;
            case Server::NewEtagSameBody:
                // B1 and h1 are what the state holds already; only the ETag is new.
                remote.push_back(Fetched("/c/a.ics", "a", "B1", "h1"));
                break;
            case Server::NewEtagSameFields:
                // Another body with the same field hash: nothing that a record holds has changed,
                // so the record is left alone.
                remote.push_back(Fetched("/c/a.ics", "a", "B1 reordered", "h1"));
                break;
            case Server::Edited:
                remote.push_back(Fetched("/c/a.ics", "a", "B3", "h3"));
                break;
            case Server::EditedAlike:
                // h2 is also the hash of the local edit, so both sides agree and there is no
                // conflict, though each differs from the state.
                remote.push_back(Fetched("/c/a.ics", "a", "B3", "h2"));
                break;
            case Server::Removed:
                remote.push_back(RemoteChange{.href = "/c/a.ics", .removed = true});
                break;
            case Server::Replaced:
                // The href is the known one but the UID is b: item a is gone from the server, and
                // b is new there.
                remote.push_back(Fetched("/c/a.ics", "b", "B3", "h3"));
                break;
            case Server::Unimportable:
                remote.push_back(Fetched("/c/a.ics", "a", "B3", std::nullopt));
                break;
        }
        const SyncOptions options{.on_conflict = c.choice};
        EXPECT_EQ(Describe(PlanCollection(kCollection, kPath, state, local, remote, options,
                                          c.identities_lost)),
                  c.expected);
    }
}

// The state for rows that need a known item a. It equals the one the matrix test starts from.
const std::map<std::string, SyncedItem> kKnownA = {
    {"/c/a.ics", SyncedItem{"a", ItemKind::Event, "e1", "h1", "B1"}}};

// A row with its input written out in full. Most rows leave state_items empty, so that each item
// in them is new; the last two fields are given only where a row needs them.
struct NewCase {
    const char* what;
    std::vector<LocalItem> local;
    std::vector<RemoteChange> remote;
    std::string expected;
    SyncKinds kinds{};
    std::map<std::string, SyncedItem> state_items{};
};

// Items the state does not know are matched first by UID, then by field hash, and whatever finds
// no partner is downloaded or uploaded.
TEST(SyncPlan, MatchesItemsNewOnEitherSide) {
    // In "two alike there take two alike here" the hash hx occurs twice here and three times
    // there. Each local record is tied to one server item, y1 to x1 and y2 to x2, which leaves x3
    // to come in as new. In the encoded name "Ё" becomes %D0%81, its two UTF-8 bytes. A UID that
    // is no file name gets a name of 64 hex digits instead, while the UID itself is kept.
    const std::vector<NewCase> cases = {
        {"new there", {}, {Fetched("/c/x.ics", "x", "X", "hx")}, "in /c/x.ics x"},
        {"new here, its UID percent-encoded",
         {Edited("a b%c@dЁ", "ha")},
         {},
         "put /c/a%20b%25c%40d%D0%81.ics new a b%c@dЁ ha"},
        // A '/', even percent-encoded, is a folder to both servers, one loses a '?' or ':' or
        // cannot fetch a '#', and a file's name has at most 255 bytes.
        {"new here, its UID no name for a file",
         {Edited("a/b", "h1"), Edited("a?b", "h2"), Edited("a:b", "h3"), Edited("a#b", "h6"),
          Edited("a\001b", "h4"), Edited(std::string(201, 'x'), "h5")},
         {},
         "put /c/6783a31eabf68ccc0660f935c0826282bdd2241f3a80a9f2d10d59aea9ebb5d8.ics new a:b h3; "
         "put /c/8187fc8f7f007036dffc199544b33167632c7739733785bbdec0fbb9a2c43ca1.ics new a#b h6; "
         "put /c/82d34c7d68cf28219ce4ab8dd592d88dec35d1ef51625beef76220c2df266bd3.ics new a\001b "
         "h4; put /c/84a0678c90937f5dcf9994d5866668da6b995109c8ad845410559b48a4ecafed.ics new " +
             std::string(201, 'x') +
             " h5; put /c/c14cddc033f64b9dea80ea675cf280a015e672516090a5626781153dc68fea11.ics new "
             "a/b h1; put /c/c2a7b64a2d2520047bfc9248fdda834c9cc2c0c9e89826355c7a6ae16fe11179.ics "
             "new a?b h2"},
        {"new on both sides under one UID, alike",
         {Edited("x", "hx")},
         {Fetched("/c/other.ics", "x", "X", "hx")},
         "learn /c/other.ics x e2 hx"},
        {"new on both sides under one UID, different",
         {Edited("x", "h-local")},
         {Fetched("/c/other.ics", "x", "X", "hx")},
         "conflict /c/other.ics; in /c/other.ics x copy x-copy; put /c/x-copy.ics new x-copy -"},
        {"new here, its fields new there under another UID",
         {Edited("y", "hx")},
         {Fetched("/c/x.ics", "x", "X", "hx")},
         "relink y>x"},
        {"new on both sides, different",
         {Edited("y", "hy")},
         {Fetched("/c/x.ics", "x", "X", "hx")},
         "in /c/x.ics x; put /c/y.ics new y hy"},
        {"two alike there take two alike here, not one",
         {Edited("y1", "hx"), Edited("y2", "hx")},
         {Fetched("/c/x1.ics", "x1", "X", "hx"), Fetched("/c/x2.ics", "x2", "X", "hx"),
          Fetched("/c/x3.ics", "x3", "X", "hx")},
         "in /c/x3.ics x3; relink y1>x1; relink y2>x2"},
        {"new there, passed over by the import",
         {},
         {Fetched("/c/x.ics", "x", "X", std::nullopt)},
         "learn /c/x.ics x e2 -; pass /c/x.ics"},
        {"new there without a UID", {}, {Fetched("/c/x.ics", "", "X", "hx")}, "pass /c/x.ics"},
        {"new there under a UID the server has already",
         {LocalItem{.uid = "a", .field_hash = "h1"}},
         {Fetched("/c/dup.ics", "a", "A", "h-dup")},
         "pass /c/dup.ics",
         {},
         kKnownA},
        {"moved there to another href",
         {LocalItem{.uid = "a", .field_hash = "h1"}},
         {RemoteChange{.href = "/c/a.ics", .removed = true},
          Fetched("/c/moved.ics", "a", "B1", "h1")},
         "forget /c/a.ics; learn /c/moved.ics a e2 h1",
         {},
         kKnownA},
        {"an href the server spells otherwise",
         {LocalItem{.uid = "a", .field_hash = "h1"}},
         {RemoteChange{.href = "http://127.0.0.1/c/%61.ics", .removed = true}},
         "gone a",
         {},
         kKnownA},
        {"a server item of a kind not synced, and the state's items of it",
         {},
         {Fetched("/c/t.ics", "t", "T", "ht", ItemKind::Task),
          RemoteChange{.href = "/c/task.ics", .removed = true}},
         "",
         {.tasks = false},
         {{"/c/task.ics", SyncedItem{"task", ItemKind::Task, "e1", "ht", "T"}}}},
    };
    for (const NewCase& c : cases) {
        SCOPED_TRACE(c.what);
        const SyncedCollection state{.items = c.state_items};
        const SyncOptions options{.kinds = c.kinds};
        EXPECT_EQ(
            Describe(PlanCollection(kCollection, kPath, state, c.local, c.remote, options, false)),
            c.expected);
    }
}

// One run with a case of each sort: a is unchanged, b edited on both sides, c deleted there, d
// deleted here, n new here and x new there.
TEST(SyncPlan, CountsWhatEachSideHoldsAndDoes) {
    SyncedCollection state;
    for (const char* uid : {"a", "b", "c", "d"}) {
        state.items[std::string("/c/") + uid + ".ics"] =
            SyncedItem{uid, ItemKind::Event, "e1", "h1", "B1"};
    }
    // d is left out, which makes it deleted here. b's h2 and n's hn are the local changes.
    const std::vector<LocalItem> local = {
        LocalItem{.uid = "a", .field_hash = "h1"}, Edited("b", "h2"),
        LocalItem{.uid = "c", .field_hash = "h1"}, Edited("n", "hn")};
    // a and d are not listed, so the server still has them as the state knows them.
    const std::vector<RemoteChange> remote = {Fetched("/c/b.ics", "b", "B3", "h3"),
                                              RemoteChange{.href = "/c/c.ics", .removed = true},
                                              Fetched("/c/x.ics", "x", "X", "hx")};
    const CollectionPlan plan = PlanCollection(kCollection, kPath, state, local, remote, {}, false);
    const SyncPlan& counts = plan.counts;
    EXPECT_EQ(counts.download, 2);    // b's server version, x
    EXPECT_EQ(counts.upload_new, 2);  // n, b's conflict copy
    // b's local edit goes out as a new conflict copy and not over the server's item, so it counts
    // in upload_new.
    EXPECT_EQ(counts.upload_changed, 0);
    EXPECT_EQ(counts.delete_local, 1);   // c
    EXPECT_EQ(counts.delete_remote, 1);  // d
    EXPECT_EQ(counts.conflicts, 1);
    // Counted before the plan runs: d is still in, although it is about to be deleted, c is gone
    // already, and the uploads of n and b's copy are not added.
    EXPECT_EQ(counts.server_items, 4);  // a, b, d, x
    // a, b, c and n: c still counts, although the plan deletes it.
    EXPECT_EQ(counts.local_items, 4);
}

// The guard looks at each side by itself: it refuses when all of a side's items would go, or when
// more than 20 would go and they are more than half.
TEST(SyncPlan, RefusesPlansThatEmptyOrHalveASide) {
    struct Case {
        int delete_remote, server_items, delete_local, local_items;
        bool refused;
    };
    // The rows sit on the limits: 1 of 1 is everything, 1 of 2 is not. 20 of 30 is over half but
    // not over 20, 21 of 42 is exactly half, and 21 of 41 passes both limits and is refused. 0 of
    // 0 deletes nothing and is allowed.
    const std::vector<Case> cases = {
        {0, 0, 0, 0, false},    {1, 1, 0, 5, true},     {1, 2, 0, 2, false},
        {20, 30, 0, 30, false}, {21, 42, 0, 42, false}, {21, 41, 0, 41, true},
        {0, 9, 3, 3, true},     {0, 100, 30, 50, true}, {0, 100, 30, 60, false},
    };
    for (const Case& c : cases) {
        // Designated initializers must follow the order in which SyncPlan declares its fields,
        // which is not the order of the columns above.
        const SyncPlan counts{.delete_local = c.delete_local,
                              .delete_remote = c.delete_remote,
                              .server_items = c.server_items,
                              .local_items = c.local_items};
        EXPECT_EQ(DeletesTooMuch(counts), c.refused)
            << c.delete_remote << " of " << c.server_items << " there, " << c.delete_local << " of "
            << c.local_items << " here";
    }
}

}  // namespace
}  // namespace plendra
