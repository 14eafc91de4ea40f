// The network step of a sync run against real Radicale and Xandikos servers, with the records
// of step 1 made by hand and the other device acting on the server with plain requests. Every
// request the program sends passes a counting relay.
#include "support/dav_server.h"
#include "support/other_device.h"
#include "support/request_counter.h"

#include "sync/dav_url.h"
#include "sync/item_bodies.h"
#include "sync/sync_plan.h"
#include "sync/sync_run.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace plendra::test {
namespace {

// Drives ExchangeWithServer through one or more runs per test and checks the outcome, the state
// and what the other device then sees. A typical test passes hand-made records to Sync, which
// changes the fixture's state and leaves the requests of that run behind. Finish then plays the
// database step, and the next Sync starts from the result. Leaving out Finish, or setting a token
// by hand, makes a run that was cut or that missed a change. The program's URLs and the keys of
// the state carry the relay's address, while the other device goes to the server directly.
constexpr CalendarDay kToday{5, 1, 2026};

// The process id keeps apart test processes that use a server at the same time, the counter the
// names within one process: a third call with "x" in process 812 gives "x-812-3".
std::string Unique(const std::string& stem) {
    static int counter = 0;
    return stem + "-" + std::to_string(getpid()) + "-" + std::to_string(++counter);
}

// Every date is fixed, so the same uid and summary give the same bytes, and records made twice
// from them have equal hashes.
std::string TaskBody(const std::string& uid, const std::string& summary) {
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//other device//EN\r\nBEGIN:VTODO\r\n"
           "UID:" +
           uid + "\r\nDTSTAMP:20260101T000000Z\r\nDUE;VALUE=DATE:20260110\r\nSUMMARY:" + summary +
           "\r\nEND:VTODO\r\nEND:VCALENDAR\r\n";
}

// A contact leaves the switch and reaches the return below it, so the function returns a value on
// every path.
std::string BodyOf(ItemKind kind, const std::string& uid, const std::string& text) {
    switch (kind) {
        case ItemKind::Event:
            return EventBody(uid, text);
        case ItemKind::Task:
            return TaskBody(uid, text);
        case ItemKind::Contact:
            break;
    }
    return CardBody(uid, text);
}

// A record as step 1 reports it; edited: new or changed since the last sync, with the bodies
// to send and to keep as a conflict copy.
LocalItem Record(ItemKind kind, const std::string& uid, const std::string& text,
                 bool edited = true) {
    const std::string body = BodyOf(kind, uid, text);
    // The hash comes from the same function and the same day as in Finish, so a record made again
    // from the same text agrees with the stored item. The dereference needs a body that
    // BodyFieldHash can read.
    LocalItem item{.uid = uid, .kind = kind, .field_hash = *BodyFieldHash(kind, body, kToday)};
    if (edited) {
        item.upload_body = body;
        // The copy needs a UID of its own, since it lies in the same collection as the item it was
        // copied from.
        item.conflict_uid = uid + "-copy";
        item.conflict_body = BodyOf(kind, item.conflict_uid, text + " (конфликт)");
    }
    return item;
}

// The same record once synced: nothing to send.
LocalItem Synced(LocalItem item) {
    // The item was taken by value, so the caller's record keeps its bodies. The field hash stays:
    // it is what shows the record as equal to the one last synced.
    item.upload_body.clear();
    item.conflict_body.clear();
    item.conflict_uid.clear();
    return item;
}

// The hrefs of the members of a collection, as the other device lists them.
std::set<std::string> Members(const OtherDevice& other, const std::string& url) {
    // Depth 1 asks for the collection and its direct members in one answer.
    const std::string listing = other.Send("PROPFIND", url, {}, {{"Depth", "1"}}).body;
    std::set<std::string> members;
    // Searching for "href>" without the bracket finds the tag under any namespace prefix. It finds
    // closing tags too; where another tag follows at once, these give an empty string, which the
    // check below drops.
    for (std::size_t at = listing.find("href>"); at != std::string::npos;
         at = listing.find("href>", at + 1)) {
        // The text starts 5 characters after the match and ends before the next '<'. In
        // "<href>/c/a.ics</href>" the match is at 1 and the '<' at 14, so 14 - 1 - 5 = 8
        // characters are taken.
        const std::string href = listing.substr(at + 5, listing.find('<', at) - at - 5);
        // A trailing slash marks a collection, here the listed one itself. Decoding lets the names
        // compare equal however each server escapes them.
        if (!href.empty() && href.back() != '/') {
            members.insert(DecodedPath(href));
        }
    }
    return members;
}

// Requests begin with the method and a space. The space is part of the comparison, so a method is
// not counted for a longer one that begins with it.
long Count(const std::vector<std::string>& requests, const std::string& method) {
    return std::count_if(requests.begin(), requests.end(),
                         [&](const std::string& r) { return r.starts_with(method + " "); });
}

// Members are initialised in the order of declaration, and the order matters: the relay needs the
// server's port, the client and the state need the relay's URL. GoogleTest builds a new fixture
// for each test, so the state, the options and the counters start afresh.
class ExchangeTest : public ::testing::TestWithParam<ServerKind> {
  protected:
    DavServer& server = DavServer::Shared(GetParam());
    RequestCounter relay{std::stoi(ParseServerUrl(server.BaseUrl())->port)};
    Credentials credentials{server.User(), server.Password()};
    HttpClient http{*ParseServerUrl(relay.Url()), credentials};
    OtherDevice other{server.User(), server.Password()};
    // The account names the relay, not the server, because the client was made for that address
    // too. Keys of state.collections have to begin with it as well.
    SyncState state{.account = {relay.Url(), server.User()}};
    // The state as last handed to the saver. Comparing it with the state in memory shows what a
    // program stopped at that point would find again.
    SyncState saved;
    int saves = 0;
    SyncOptions options{.today = kToday};

    // A fresh calendar and address book, made by the other device, that the state names.
    void GiveCollections() {
        // Must run before the first Sync of a test that uses the calendar or address_book path. A
        // failed assertion in here leaves only this function, not the calling test.
        for (const CollectionKind kind : {CollectionKind::Calendar, CollectionKind::AddressBook}) {
            const std::string path = server.HomePath() + Unique("x") + "/";
            // The base URL ends with the slash that the path begins with, so substr(1) drops one
            // of the two.
            const RawAnswer made = kind == CollectionKind::Calendar
                                       ? other.MakeCalendar(server.BaseUrl() + path.substr(1))
                                       : other.MakeAddressBook(server.BaseUrl() + path.substr(1));
            ASSERT_EQ(made.status, 201) << made.body << server.Log();
            (kind == CollectionKind::Calendar ? calendar : address_book) = path;
            // Only the kind is filled in: the collection is known, but no items or token of an
            // earlier run are.
            state.collections[relay.Url() + path.substr(1)] = SyncedCollection{.kind = kind};
        }
    }
    // Where the other device reaches an item or a collection.
    std::string At(const std::string& path, const std::string& name = {}) const {
        // Built on the server's own address, so these requests go round the relay and do not
        // disturb the counts.
        return server.BaseUrl() + path.substr(1) + name;
    }

    // Runs one exchange on the fixture's state, which is passed by reference and keeps what the
    // run changed, even if the run was cancelled or refused something. Finish is left to the test,
    // since not every test wants the outcome applied.
    Result<SyncOutcome> Sync(const std::vector<LocalItem>& items, const SyncProgress& progress = {},
                             bool identities_lost = false) {
        // Drops what the relay still holds, so that the requests taken after the run belong to
        // this run alone.
        relay.TakeRequests();
        const LocalChanges local{.items = items, .identities_lost = identities_lost};
        // Saving succeeds each time here. The counter lets a test prove that a run did not save at
        // all, which the saved state alone could not show.
        const SyncStateSaver save = [this](const SyncState& state_now) {
            saved = state_now;
            ++saves;
            return Result<void>{};
        };
        Result<SyncOutcome> outcome =
            ExchangeWithServer(http, state, local, options, save, progress);
        requests = relay.TakeRequests();
        return outcome;
    }

    // What step 3 tells the state of a run that fully succeeded: the items written into the
    // database, those deleted there, and the tokens.
    void Finish(const SyncOutcome& outcome) {
        // Entries go by href, so an item that took over a name replaces the old entry. If old.ics
        // now holds the UID "new", the removal below looks for the UID "old" and leaves the new
        // entry alone.
        for (const IncomingItem& item : outcome.incoming) {
            state.collections[item.collection].items[item.href] =
                SyncedItem{item.uid, item.kind, item.etag,
                           *BodyFieldHash(item.kind, item.body, kToday), item.body};
        }
        for (auto& [key, collection] : state.collections) {
            std::erase_if(collection.items, [&](const auto& entry) {
                return std::any_of(
                    outcome.deleted_on_server.begin(), outcome.deleted_on_server.end(),
                    [&](const LocalItem& gone) { return gone.uid == entry.second.uid; });
            });
            // A collection without a token in the outcome keeps its earlier one. The next run then
            // lists from before this run and sees again whatever this one could not settle.
            if (outcome.sync_tokens.contains(key)) {
                collection.sync_token = outcome.sync_tokens.at(key);
            }
        }
    }

    std::string calendar;
    std::string address_book;
    std::vector<std::string> requests;
};

// GoogleTest appends this to the test names and accepts only letters, digits and underscores
// there.
std::string NameOf(const ::testing::TestParamInfo<ServerKind>& info) {
    return info.param == ServerKind::Radicale ? "Radicale" : "Xandikos";
}

// Each TEST_P of this fixture runs once per server, so an expectation has to hold for both unless
// the test asks for the kind.
INSTANTIATE_TEST_SUITE_P(Servers, ExchangeTest,
                         ::testing::Values(ServerKind::Radicale, ServerKind::Xandikos), NameOf);

// Goes from an empty state through a dry run, a real run, a dry run with the collections
// forgotten, and an idle run. The order matters, as each one relies on what the real run left on
// the server.
TEST_P(ExchangeTest, FirstRunMakesTheCollectionsAndUploadsThenTheNextOnlyLists) {
    options.new_collection_name = Unique("Plendra");
    // The UIDs hold a space, a percent sign, a plus, Cyrillic letters and the delimiters of a URL,
    // so a mistake in escaping shows as a wrong name in the listing. The slash cannot stand in a
    // file name, which is why the expected name of that item comes from NewItemHref.
    const std::vector<LocalItem> records = {
        Record(ItemKind::Event, "ev@1", "Встреча"), Record(ItemKind::Event, "ev 2%+Ёж", "Обед"),
        Record(ItemKind::Event, "ev/3?#:", "Ужин"), Record(ItemKind::Task, "task-1", "Отчёт"),
        Record(ItemKind::Contact, "card-1", "Иванов")};

    // The plan must count the five uploads while nothing is written: no PUT, no new collection, no
    // entry in the state and no save.
    options.dry_run = true;
    const Result<SyncOutcome> planned = Sync(records);
    ASSERT_TRUE(planned) << planned.Error().message;
    EXPECT_EQ(planned->plan.upload_new, 5);
    EXPECT_EQ(planned->sent, 0);
    EXPECT_EQ(Count(requests, "PUT") + Count(requests, "MKCALENDAR") + Count(requests, "MKCOL"), 0);
    EXPECT_TRUE(state.collections.empty());
    EXPECT_EQ(saves, 0);

    options.dry_run = false;
    const Result<SyncOutcome> first = Sync(records);
    ASSERT_TRUE(first) << first.Error().message;
    EXPECT_EQ(first->sent, 5);
    EXPECT_EQ(Count(requests, "PUT"), 5);
    // Three events and a task share the calendar and the contact goes to the address book, which
    // makes two collections for five records.
    ASSERT_EQ(state.collections.size(), 2u);
    // The last save holds everything the run learnt, so nothing depends on the step after it.
    EXPECT_EQ(saved, state);
    for (const auto& [key, collection] : state.collections) {
        const std::string path = ParseServerUrl(key)->path;
        const bool calendar = collection.kind == CollectionKind::Calendar;
        const std::set<std::string> expected =
            calendar
                ? std::set<std::string>{path + "ev@1.ics", path + "ev 2%+Ёж.ics",
                                        DecodedPath(NewItemHref(path, "ev/3?#:", ItemKind::Event)),
                                        path + "task-1.ics"}
                : std::set<std::string>{path + "card-1.vcf"};
        EXPECT_EQ(Members(other, At(path)), expected);
        for (const auto& [href, item] : collection.items) {
            // The stored ETag has to be the one the server gives now. With another, a later
            // conditional write would be refused although nobody changed the item.
            EXPECT_EQ(item.etag, other.Send("GET", At(href)).etag) << href;
        }
        EXPECT_TRUE(first->sync_tokens.contains(key));
    }
    Finish(*first);

    // A dry run from a state that lost its collections finds them, and remembers nothing.
    SyncState forgetful{.account = state.account};
    // After the swap the state holds the account only, and forgetful keeps the full state until it
    // is swapped back for the idle run.
    std::swap(state, forgetful);
    const int saves_before = saves;
    options.dry_run = true;
    const Result<SyncOutcome> found = Sync(records);
    ASSERT_TRUE(found) << found.Error().message;
    // The five items are found although the state named no collection, so the dry run searched the
    // server for them.
    EXPECT_EQ(found->plan.server_items, 5);
    EXPECT_TRUE(state.collections.empty());
    options.dry_run = false;
    std::swap(state, forgetful);

    std::vector<LocalItem> unchanged;
    std::transform(records.begin(), records.end(), std::back_inserter(unchanged), Synced);
    const Result<SyncOutcome> second = Sync(unchanged);
    ASSERT_TRUE(second) << second.Error().message;
    // An idle run costs one REPORT for each of the two collections and no search for them.
    EXPECT_EQ(requests.size(), 2u) << ::testing::PrintToString(requests);
    EXPECT_EQ(Count(requests, "REPORT"), 2);
    EXPECT_EQ(second->sent + second->plan.download + second->deleted_remote, 0);
    // Covers the dry run as well as the idle one, because the count was taken before both.
    EXPECT_EQ(saves, saves_before);
}

TEST_P(ExchangeTest, ChangesOfTheOtherDeviceComeBackAndLocalDeletionsGoThere) {
    GiveCollections();
    // The UIDs tell what happens to each record. Two lie in each collection, so both kinds see a
    // change next to an item that only has to stay.
    const std::vector<LocalItem> records = {Record(ItemKind::Event, "edited-there", "Старое"),
                                            Record(ItemKind::Event, "deleted-here", "Лишнее"),
                                            Record(ItemKind::Contact, "deleted-there", "Петров"),
                                            Record(ItemKind::Contact, "kept", "Сидоров")};
    const Result<SyncOutcome> first = Sync(records);
    ASSERT_TRUE(first) << first.Error().message;
    ASSERT_EQ(first->sent, 4);
    Finish(*first);

    // An overwrite may be answered with 200, 201 or 204, so anything below 300 will do. A new name
    // below has to give 201, which also proves that it was free.
    ASSERT_LT(
        other.Put(At(calendar, "edited-there.ics"), EventBody("edited-there", "Новое")).status,
        300);
    ASSERT_LT(other.Delete(At(address_book, "deleted-there.vcf")).status, 300);
    ASSERT_EQ(other.Put(At(calendar, "phone.ics"), EventBody("phone", "С телефона")).status, 201);
    // A name with an escaped '#', which a multiget of Xandikos does not find.
    ASSERT_EQ(other.Put(At(calendar, "phone%23two.ics"), EventBody("phone-hash", "Решётка")).status,
              201);
    // A journal entry, which the program has no record for: it stays there, listed.
    const std::string journal =
        "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//other device//EN\r\nBEGIN:VJOURNAL\r\n"
        "UID:journal\r\nDTSTAMP:20260101T000000Z\r\nSUMMARY:Дневник\r\nEND:VJOURNAL\r\n"
        "END:VCALENDAR\r\n";
    ASSERT_EQ(other.Put(At(calendar, "journal.ics"), journal).status, 201);
    // records[1] is left out: a record that the state knows and the list lacks is a deletion made
    // here.
    const Result<SyncOutcome> second =
        Sync({Synced(records[0]), Synced(records[2]), Synced(records[3])});
    ASSERT_TRUE(second) << second.Error().message;

    std::map<std::string, std::string> incoming;
    for (const IncomingItem& item : second->incoming) {
        incoming[item.uid] = item.body;
        EXPECT_EQ(item.etag, other.Send("GET", At(item.href)).etag);
    }
    // The map goes by UID, so this counts different items. The subscripts below would add an empty
    // body for a missing UID, and the search in it would then fail the test.
    ASSERT_EQ(incoming.size(), 3u);
    EXPECT_NE(incoming["edited-there"].find("SUMMARY:Новое"), std::string::npos);
    EXPECT_NE(incoming["phone"].find("SUMMARY:С телефона"), std::string::npos);
    EXPECT_NE(incoming["phone-hash"].find("SUMMARY:Решётка"), std::string::npos);
    ASSERT_EQ(second->deleted_on_server.size(), 1u);
    EXPECT_EQ(second->deleted_on_server.front().uid, "deleted-there");

    EXPECT_EQ(second->deleted_remote, 1);
    EXPECT_EQ(other.Send("GET", At(calendar, "deleted-here.ics")).status, 404);
    // A path with a slash at its end is a collection, and a DELETE on it would take all its items
    // along.
    for (const std::string& request : requests) {
        EXPECT_FALSE(request.starts_with("DELETE") && request.ends_with("/")) << request;
    }
    // Only deleted-here needs a request. The contact deleted by the other device is gone from the
    // server already.
    EXPECT_EQ(Count(requests, "DELETE"), 1);
    ASSERT_EQ(second->passed_over.size(), 1u) << ::testing::PrintToString(second->passed_over);
    EXPECT_NE(second->passed_over.front().find("(journal.ics): "), std::string::npos)
        << second->passed_over.front();
    // Two events were uploaded, one was deleted from here and three were added there: 2 - 1 + 3 =
    // 4, with the journal entry among them.
    EXPECT_EQ(Members(other, At(calendar)).size(), 4u);

    Finish(*second);
    // The two items that came from the phone now stand in the list as unedited records, as they
    // would once written into the database. Without them the run would take them for deletions
    // made here.
    const Result<SyncOutcome> third =
        Sync({Synced(records[0]), Synced(records[2]), Synced(records[3]),
              Record(ItemKind::Event, "phone", "С телефона", false),
              Record(ItemKind::Event, "phone-hash", "Решётка", false)});
    ASSERT_TRUE(third) << third.Error().message;
    EXPECT_EQ(requests.size(), 2u) << ::testing::PrintToString(requests);
    EXPECT_EQ(third->plan.delete_remote + third->plan.download, 0);
}

// The other device deleted an item and made another under its name: the one is deleted here,
// the other comes here, and the next run finds nothing left to do.
TEST_P(ExchangeTest, AnItemReplacedUnderItsNameIsDeletedAndTheOtherComes) {
    GiveCollections();
    // The second item stays untouched throughout, so the test also shows that the exchange of one
    // name leaves its neighbour alone.
    const LocalItem old = Record(ItemKind::Event, "old", "Старое");
    const LocalItem kept = Record(ItemKind::Event, "kept", "Прежнее");
    const Result<SyncOutcome> first = Sync({old, kept});
    ASSERT_TRUE(first) << first.Error().message;
    Finish(*first);

    ASSERT_LT(other.Delete(At(calendar, "old.ics")).status, 300);
    ASSERT_EQ(other.Put(At(calendar, "old.ics"), EventBody("new", "Новое")).status, 201);
    // The listing shows old.ics with another ETag, which looks like an edit. Only the UID in the
    // fetched body tells that one item went and another came.
    const Result<SyncOutcome> second = Sync({Synced(old), Synced(kept)});
    ASSERT_TRUE(second) << second.Error().message;
    ASSERT_EQ(second->deleted_on_server.size(), 1u);
    EXPECT_EQ(second->deleted_on_server.front().uid, "old");
    ASSERT_EQ(second->incoming.size(), 1u);
    EXPECT_EQ(second->incoming.front().uid, "new");
    // The old record must not be sent again under a name that now belongs to another item.
    EXPECT_EQ(Count(requests, "PUT"), 0);
    Finish(*second);

    const Result<SyncOutcome> third =
        Sync({Record(ItemKind::Event, "new", "Новое", /*edited=*/false), Synced(kept)});
    ASSERT_TRUE(third) << third.Error().message;
    // Every request is a REPORT: the run lists and does nothing more. A loop that deletes or
    // fetches the item anew on each run would show here.
    EXPECT_EQ(Count(requests, "REPORT"), long(requests.size()))
        << ::testing::PrintToString(requests);
    EXPECT_EQ(third->sent + third->plan.download + third->plan.delete_local, 0);
    // The new item keeps the name old.ics, because an item stays under the href the server has for
    // it.
    EXPECT_EQ(Members(other, At(calendar)),
              (std::set<std::string>{calendar + "old.ics", calendar + "kept.ics"}));
}

TEST_P(ExchangeTest, AnItemAlreadyOnTheServerIsLinkedNotDuplicated) {
    GiveCollections();
    // Put there by the other device under a name of its own, and by a run of ours that was
    // cut before its state was saved (its listing token already past the upload).
    const LocalItem there = Record(ItemKind::Event, "shared-uid", "Общее");
    const LocalItem resumed = Record(ItemKind::Contact, "resumed", "Сидоров");
    // Same UID as an item on the server but different text. The record above it agrees with its
    // counterpart in both, so it needs a link and no conflict.
    const LocalItem changed_there = Record(ItemKind::Event, "changed-there", "Моё");
    ASSERT_EQ(other.Put(At(calendar, "named-by-phone.ics"), there.upload_body).status, 201);
    ASSERT_EQ(
        other.Put(At(calendar, "changed-there.ics"), EventBody("changed-there", "Чужое")).status,
        201);
    const Result<SyncOutcome> linked = Sync({there, changed_there});
    ASSERT_TRUE(linked) << linked.Error().message;
    Finish(*linked);

    EXPECT_EQ(Count(requests, "PUT"), 1);  // the conflict copy of changed-there only
    const SyncedCollection& events = state.collections[relay.Url() + calendar.substr(1)];
    // The link is stored under the phone's name, not under shared-uid.ics, which the program would
    // have chosen itself.
    ASSERT_TRUE(events.items.contains(calendar + "named-by-phone.ics"));
    EXPECT_EQ(events.items.at(calendar + "named-by-phone.ics").uid, "shared-uid");
    ASSERT_EQ(linked->conflicts.size(), 1u);
    // The server's version comes in under the original UID, and the local text goes out as the
    // copy that this item names.
    ASSERT_EQ(linked->incoming.size(), 1u);
    EXPECT_EQ(linked->incoming.front().conflict_copy_uid, "changed-there-copy");
    EXPECT_EQ(
        Members(other, At(calendar)),
        (std::set<std::string>{calendar + "named-by-phone.ics", calendar + "changed-there.ics",
                               calendar + "changed-there-copy.ics"}));

    ASSERT_EQ(other.Put(At(address_book, "resumed.vcf"), resumed.upload_body).status, 201);
    const std::string book_key = relay.Url() + address_book.substr(1);
    // With contacts only, the empty list below does not speak for the events linked above, which
    // would otherwise count as deleted here.
    options.kinds = {.events = false, .tasks = false, .contacts = true};
    const Result<SyncOutcome> listed = Sync({});
    ASSERT_TRUE(listed) << listed.Error().message;
    // Only the token is taken over and Finish is left out: the state is past the upload but has no
    // entry for it. A listing from this token no longer mentions resumed.vcf, so the run must find
    // out by other means that it is there.
    state.collections[book_key].sync_token = listed->sync_tokens.at(book_key);
    const Result<SyncOutcome> again = Sync({resumed});
    ASSERT_TRUE(again) << again.Error().message;
    EXPECT_EQ(again->sent, 0);
    ASSERT_TRUE(state.collections[book_key].items.contains(address_book + "resumed.vcf"));
    EXPECT_EQ(Members(other, At(address_book)),
              std::set<std::string>{address_book + "resumed.vcf"});
}

// The 412 of an ETag, and of a UID another href took (Radicale answers 409, Xandikos a 207
// wrapping a 412), each seen by a run whose listing missed the other device's change; and a
// body the server cannot read, which holds up nothing else.
TEST_P(ExchangeTest, APreconditionFailedLeavesTheItemToTheNextRun) {
    GiveCollections();
    const LocalItem edited = Record(ItemKind::Event, "both", "Первое");
    const LocalItem doomed = Record(ItemKind::Event, "doomed", "Удаляемое");
    const Result<SyncOutcome> first = Sync({edited, doomed});
    ASSERT_TRUE(first) << first.Error().message;
    Finish(*first);
    const std::string key = relay.Url() + calendar.substr(1);
    // A copy, not a reference: the state is put back from it after the probe and compared with it
    // after the refused run.
    const SyncedCollection before = state.collections[key];

    // The other device edits both items after a listing this run does not see: its token is
    // already past the edits, so only the ETags tell.
    ASSERT_LT(other.Put(At(calendar, "both.ics"), EventBody("both", "Чужое")).status, 300);
    ASSERT_LT(other.Put(At(calendar, "doomed.ics"), EventBody("doomed", "Нужное")).status, 300);
    // This UID lies on the server under another name, so an upload to taken.ics would give the
    // collection two items with one UID.
    const LocalItem taken = Record(ItemKind::Event, "taken", "Занятое");
    ASSERT_EQ(other.Put(At(calendar, "named-by-phone.ics"), taken.upload_body).status, 201);
    const std::string stale_token = state.collections[key].sync_token;
    // The probe sees the edits and so yields a token that is past them. Its effects on the state
    // are undone by restoring the copy; only the token is kept.
    const Result<SyncOutcome> probe = Sync({Synced(edited), Synced(doomed)});
    ASSERT_TRUE(probe) << probe.Error().message;
    state.collections[key] = before;
    state.collections[key].sync_token = probe->sync_tokens.at(key);

    // Made by hand instead of by Record, because the body is no calendar and BodyFieldHash could
    // not give a hash for it.
    const LocalItem unreadable{.uid = "unreadable", .field_hash = "h", .upload_body = "Ёж"};
    // The list lacks "doomed", so the run tries to delete it, with the ETag from before the other
    // device's edit.
    const Result<SyncOutcome> refused =
        Sync({Record(ItemKind::Event, "both", "Моё"), taken, unreadable});
    ASSERT_TRUE(refused) << refused.Error().message;
    EXPECT_EQ(Count(requests, "PUT"), 3);
    // Only the unreadable body is reported as not sent. The two refused by a precondition are left
    // to the next run without a message.
    ASSERT_EQ(refused->not_sent.size(), 1u);
    EXPECT_NE(refused->not_sent.front().find("не принял"), std::string::npos);
    EXPECT_EQ(Count(requests, "DELETE"), 1);
    EXPECT_EQ(refused->sent + refused->deleted_remote, 0);
    // The old ETags must stay. Had the run stored the new ones, the next upload would overwrite an
    // edit that was never fetched.
    EXPECT_EQ(state.collections[key].items, before.items);
    // A token here would lead the next listing past the very changes that caused the refusals.
    EXPECT_FALSE(refused->sync_tokens.contains(key));
    EXPECT_NE(other.Send("GET", At(calendar, "both.ics")).body.find("Чужое"), std::string::npos);
    EXPECT_EQ(other.Send("GET", At(calendar, "doomed.ics")).status, 200);
    EXPECT_EQ(other.Send("GET", At(calendar, "taken.ics")).status, 404);

    // The next run, from the token before the edits, sees them: a conflict kept both ways,
    // the deleted item back (an edit beats a delete), and the item with the taken UID linked.
    state.collections[key].sync_token = stale_token;
    const Result<SyncOutcome> next = Sync({Record(ItemKind::Event, "both", "Моё"), taken});
    ASSERT_TRUE(next) << next.Error().message;
    EXPECT_EQ(next->conflicts.size(), 1u);
    std::set<std::string> incoming;
    for (const IncomingItem& item : next->incoming) {
        incoming.insert(item.uid);
    }
    EXPECT_EQ(incoming, (std::set<std::string>{"both", "doomed"}));
    // The one upload is the conflict copy of "both"; "taken" is linked without being sent.
    EXPECT_EQ(next->sent, 1);
    ASSERT_TRUE(state.collections[key].items.contains(calendar + "named-by-phone.ics"));
    EXPECT_EQ(state.collections[key].items.at(calendar + "named-by-phone.ics").uid, "taken");
    EXPECT_EQ(Members(other, At(calendar)).size(), 4u);  // both, its copy, doomed, taken
}

// The listing after the uploads also holds what the other device did meanwhile: its token,
// stored, would hide that change from every later run.
TEST_P(ExchangeTest, AChangeMadeDuringTheRunIsListedByTheNextOne) {
    GiveCollections();
    const LocalItem kept = Record(ItemKind::Event, "kept", "Прежнее");
    const Result<SyncOutcome> first = Sync({kept});
    ASSERT_TRUE(first) << first.Error().message;
    Finish(*first);

    bool edited = false;
    const Result<SyncOutcome> during = Sync(
        {Synced(kept), Record(ItemKind::Event, "new", "Новое")},
        [&](std::string_view step, int, int) {
            // The step is reported before an upload, after the plan was made, so this edit is
            // unknown to the plan. The flag limits it to one success; a failed PUT leaves it false
            // and the assertion after the run catches that.
            if (step == "Отправка" && !edited) {
                edited =
                    other.Put(At(calendar, "kept.ics"), EventBody("kept", "Чужое")).status < 300;
            }
            return true;
        });
    ASSERT_TRUE(during) << during.Error().message;
    ASSERT_TRUE(edited);
    EXPECT_EQ(during->sent, 1);
    // The later listing mixes our upload with the other device's edit, so its token is withheld
    // and Finish keeps the old one.
    EXPECT_FALSE(during->sync_tokens.contains(relay.Url() + calendar.substr(1)));
    Finish(*during);

    const Result<SyncOutcome> next =
        Sync({Synced(kept), Synced(Record(ItemKind::Event, "new", "Новое"))});
    ASSERT_TRUE(next) << next.Error().message;
    // The listing from the old token also holds our own upload, yet only "kept" comes in, since
    // the ETag of "new" is already in the state.
    ASSERT_EQ(next->incoming.size(), 1u);
    EXPECT_NE(next->incoming.front().body.find("Чужое"), std::string::npos);
    EXPECT_EQ(next->sent, 0);
}

TEST_P(ExchangeTest, RefusesAMassDeletionUnlessAllowed) {
    GiveCollections();
    const std::vector<LocalItem> records = {Record(ItemKind::Contact, "c1", "Один"),
                                            Record(ItemKind::Contact, "c2", "Два")};
    const Result<SyncOutcome> first = Sync(records);
    ASSERT_TRUE(first) << first.Error().message;
    Finish(*first);

    // An empty list asks for the deletion of every synced contact. The run still succeeds and
    // reports the refusal by a flag, with the two deletions counted in the plan.
    const Result<SyncOutcome> refused = Sync({});
    ASSERT_TRUE(refused) << refused.Error().message;
    EXPECT_TRUE(refused->deletions_refused);
    EXPECT_EQ(refused->plan.delete_remote, 2);
    EXPECT_EQ(Count(requests, "DELETE"), 0);
    EXPECT_EQ(Members(other, At(address_book)).size(), 2u);

    options.allow_deletions = true;
    // The refused run must have kept both items in the state, or this one would not know what to
    // delete.
    const Result<SyncOutcome> allowed = Sync({});
    ASSERT_TRUE(allowed) << allowed.Error().message;
    EXPECT_FALSE(allowed->deletions_refused);
    EXPECT_EQ(allowed->deleted_remote, 2);
    EXPECT_TRUE(Members(other, At(address_book)).empty());
    // The emptied address book itself must remain, so a request for its properties still answers
    // 207.
    EXPECT_EQ(other.Send("PROPFIND", At(address_book), {}, {{"Depth", "0"}}).status, 207);
}

TEST_P(ExchangeTest, ACancelKeepsWhatWasSentAndTheNextRunSendsTheRest) {
    GiveCollections();
    std::vector<LocalItem> records;
    for (int i = 0; i < 5; ++i) {
        records.push_back(Record(ItemKind::Event, "many-" + std::to_string(i), "Запись"));
    }
    int uploads_allowed = 2;
    // Other steps go on without touching the counter, as the condition stops at the name. At
    // uploads it reads 2, 1 and 0, so the third report returns false and two items have been sent.
    const Result<SyncOutcome> cut = Sync(records, [&](std::string_view step, int, int) {
        return step != "Отправка" || uploads_allowed-- > 0;
    });
    ASSERT_TRUE(cut) << cut.Error().message;
    EXPECT_TRUE(cut->cancelled);
    EXPECT_EQ(cut->sent, 2);
    // Without tokens the next run lists from the old position.
    EXPECT_TRUE(cut->sync_tokens.empty());
    const std::string key = relay.Url() + calendar.substr(1);
    // Read from the saved state, so the finished uploads are on record even if the program ends
    // right after the cancel.
    EXPECT_EQ(saved.collections[key].items.size(), 2u);
    EXPECT_EQ(Members(other, At(calendar)).size(), 2u);
    Finish(*cut);

    std::vector<LocalItem> next;
    for (const LocalItem& record : records) {
        // Which two went first is not assumed: the saved state is asked for the href each record
        // would get, and the ones found there count as synced.
        next.push_back(
            saved.collections[key].items.contains(NewItemHref(calendar, record.uid, record.kind))
                ? Synced(record)
                : record);
    }
    const Result<SyncOutcome> rest = Sync(next);
    ASSERT_TRUE(rest) << rest.Error().message;
    EXPECT_EQ(rest->sent, 3);
    EXPECT_EQ(Members(other, At(calendar)).size(), 5u);
}

TEST_P(ExchangeTest, FailuresAreReportedInRussianAndKeepTheState) {
    // A state and password to start from, and a part of the message expected.
    struct Case {
        const char* what;
        SyncState state;
        std::string password;
        std::string message;
    };
    const SyncAccount account{relay.Url(), server.User()};
    std::vector<Case> cases = {
        {"no server there",
         {.account = {"http://127.0.0.1:1/", server.User()}},
         server.Password(),
         "недоступен"},
        {"a missing collection",
         {.account = account,
          .collections = {{relay.Url() + server.HomePath().substr(1) + Unique("gone") + "/",
                           SyncedCollection{.kind = CollectionKind::AddressBook}}}},
         server.Password(),
         "нет коллекции"},
    };
    if (server.Kind() == ServerKind::Radicale) {
        cases.push_back({"a refused password", {.account = account}, "неверный", "неверное имя"});
    }
    // One kind is enough to reach each failure, and it matches the address book that the second
    // case names.
    options.kinds = {.events = false, .tasks = false, .contacts = true};
    // Not const, because the run gets the state by reference and could change it; the copy taken
    // first shows that it did not.
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        const SyncState given = c.state;
        const Credentials password{server.User(), c.password};
        // Address and password differ by case, so the fixture's client, bound to the relay and the
        // right password, cannot serve here.
        HttpClient client{*ParseServerUrl(c.state.account.server_url), password};
        const LocalChanges local{.items = {Record(ItemKind::Contact, "c", "Ц")}};
        const Result<SyncOutcome> failed = ExchangeWithServer(client, c.state, local, options, {});
        ASSERT_FALSE(failed);
        EXPECT_NE(failed.Error().message.find(c.message), std::string::npos)
            << failed.Error().message;
        // The refused password must not be repeated in the message. The expected "неверное имя"
        // does not contain this word, so both checks can hold.
        EXPECT_EQ(failed.Error().message.find("неверный"), std::string::npos);
        EXPECT_EQ(c.state, given);
    }
}

}  // namespace
}  // namespace plendra::test
