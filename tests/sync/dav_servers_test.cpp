// The WebDAV layer against real Radicale and Xandikos servers, one table for both. The other
// device puts, edits and deletes items through plain requests of its own.
#include "support/dav_server.h"
#include "support/other_device.h"

#include "sync/change_listing.h"
#include "sync/dav_client.h"
#include "sync/discovery.h"
#include "sync/http_client.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace plendra::test {
namespace {

// The counter keeps names apart within one process and the process id keeps them apart between
// processes running at once. In process 42 the first two calls with "c" give "c-42-1" and
// "c-42-2".
std::string Unique(const std::string& stem) {
    static int counter = 0;
    return stem + "-" + std::to_string(getpid()) + "-" + std::to_string(++counter);
}

// Hrefs are compared decoded, so a server may percent-encode them as it likes. The set drops order
// and repeats: an item listed twice is not noticed here, only by a check of the list's size.
std::set<std::string> Paths(const std::vector<RemoteItem>& items) {
    std::set<std::string> paths;
    for (const RemoteItem& item : items) {
        paths.insert(DecodedPath(item.href));
    }
    return paths;
}

// Each test runs against a server shared through DavServer::Shared, so what one test leaves there
// can be seen by the next; tests therefore work in collections of their own. The members are
// initialised in the order they are declared, and later ones use earlier ones (server, credentials
// and base, http, dav), so that order must stay.
class DavServerTest : public ::testing::TestWithParam<ServerKind> {
  protected:
    DavServer& server = DavServer::Shared(GetParam());
    Credentials credentials{server.User(), server.Password()};
    DavUrl base = *ParseServerUrl(server.BaseUrl());
    HttpClient http{base, credentials};
    DavClient dav{http};
    OtherDevice other{server.User(), server.Password()};

    bool radicale() const { return server.Kind() == ServerKind::Radicale; }

    // A fresh collection of kind below the principal's home, made by the other device.
    DavCollection NewCollection(CollectionKind kind) {
        // The closing slash matters: tests append item names straight to the collection's address.
        const std::string path = server.HomePath() + Unique("c") + "/";
        const RawAnswer made = kind == CollectionKind::Calendar ? other.MakeCalendar(Url(path))
                                                                : other.MakeAddressBook(Url(path));
        // EXPECT and not ASSERT, since a function that returns a value cannot hold an ASSERT.
        // After a failure here the test runs on with a collection that was not made, so read this
        // message first.
        EXPECT_EQ(made.status, 201) << made.body << server.Log();
        return DavCollection{.url = *ParseServerUrl(Url(path)), .kind = kind};
    }
    // The path's leading slash is dropped because the base address already ends in one:
    // "/user/c-42-1/" is appended as "user/c-42-1/". An empty path would make substr throw.
    std::string Url(const std::string& path) const { return server.BaseUrl() + path.substr(1); }
    // A calendar body here is an event, not a task; the text becomes its summary.
    static std::string Body(CollectionKind kind, const std::string& uid, const std::string& text) {
        return kind == CollectionKind::Calendar ? EventBody(uid, text) : CardBody(uid, text);
    }
    static std::string Suffix(CollectionKind kind) {
        return kind == CollectionKind::Calendar ? ".ics" : ".vcf";
    }
    // The ETag the other device reads for an item.
    std::string EtagOf(const std::string& url) const { return other.Send("GET", url).etag; }
};

// GoogleTest appends this to the test's name, as in
// Servers/DavServerTest.FetchesBodiesInBatches/Radicale. The names must be unique and hold only
// letters, digits and underscores.
std::string NameOf(const ::testing::TestParamInfo<ServerKind>& info) {
    return info.param == ServerKind::Radicale ? "Radicale" : "Xandikos";
}

INSTANTIATE_TEST_SUITE_P(Servers, DavServerTest,
                         ::testing::Values(ServerKind::Radicale, ServerKind::Xandikos), NameOf);

// What a sync must be ready for differs between the two servers; if an upgrade changes it,
// this says so before anything else fails.
TEST_P(DavServerTest, ServerBehavesAsTheSyncExpects) {
    const DavCollection calendar = NewCollection(CollectionKind::Calendar);
    const std::string collection = calendar.url.Text();

    // One calendar object with two events of different UIDs, the second spliced in before the
    // closing line. Radicale refuses it with 400, while Xandikos stores it with 201.
    std::string two = EventBody("two-a", "A");
    two.insert(two.find("END:VCALENDAR"),
               "BEGIN:VEVENT\r\nUID:two-b\r\nDTSTAMP:20260101T000000Z\r\n"
               "DTSTART:20260106T090000Z\r\nSUMMARY:B\r\nEND:VEVENT\r\n");
    EXPECT_EQ(other.Put(collection + "two.ics", two).status, radicale() ? 400 : 201);

    ASSERT_EQ(other.Put(collection + "first.ics", EventBody("same-uid", "A")).status, 201);
    // The same UID under a second name. Radicale answers 409 and names the precondition; Xandikos
    // answers 207, a success by its class, with the 412 only inside the body. The status alone
    // therefore does not tell a refused write from a stored one.
    const RawAnswer conflict = other.Put(collection + "second.ics", EventBody("same-uid", "B"));
    EXPECT_EQ(conflict.status, radicale() ? 409 : 207) << conflict.body;
    EXPECT_NE(conflict.body.find(radicale() ? "no-uid-conflict" : "412"), std::string::npos)
        << conflict.body;

    // A token the server never gave out. The two refusals share no status, nor even a class of
    // statuses: 403 from one, 500 from the other.
    const RawAnswer unknown_token =
        other.Send("REPORT", collection,
                   R"(<?xml version="1.0"?><D:sync-collection xmlns:D="DAV:"><D:sync-token>)"
                   R"(http://example.invalid/sync/0</D:sync-token><D:sync-level>1</D:sync-level>)"
                   R"(<D:prop><D:getetag/></D:prop></D:sync-collection>)",
                   {{"Content-Type", "application/xml"}, {"Depth", "0"}});
    EXPECT_EQ(unknown_token.status, radicale() ? 403 : 500);

    // One DELETE on the collection's own address takes every item with it.
    EXPECT_LT(other.Delete(collection).status, 300);
    EXPECT_EQ(other.Send("GET", collection + "first.ics").status, 404);
}

TEST_P(DavServerTest, DiscoversAndCreatesCollectionsFromTheServerAddress) {
    for (const CollectionKind kind : {CollectionKind::Calendar, CollectionKind::AddressBook}) {
        SCOPED_TRACE(kind == CollectionKind::Calendar ? "calendar" : "address book");
        const Result<DavUrl> home = FindHomeSet(dav, base, kind);
        ASSERT_TRUE(home) << home.Error().message;
        // The quotes and Cyrillic letters of this name must come back unchanged in the listing
        // below. The second collection differs in name only by lacking that part, yet must get a
        // path of its own.
        const Result<DavCollection> first = CreateCollection(dav, *home, kind, "Plendra «дом»");
        ASSERT_TRUE(first) << first.Error().message;
        const Result<DavCollection> second = CreateCollection(dav, *home, kind, "Plendra");
        ASSERT_TRUE(second) << second.Error().message;
        EXPECT_NE(first->url.path, second->url.path);
        EXPECT_NE(second->url.path.find("plendra-"), std::string::npos) << second->url.path;

        const Result<std::vector<DavCollection>> found = DiscoverCollections(dav, base, kind);
        ASSERT_TRUE(found) << found.Error().message;
        // The first collection is looked up by its path and no count is expected, since the shared
        // server can also hold collections of other tests.
        const auto listed = std::find_if(found->begin(), found->end(), [&](const auto& c) {
            return c.url.path == first->url.path;
        });
        // Stops the test before the end iterator is dereferenced.
        ASSERT_NE(listed, found->end());
        EXPECT_EQ(listed->display_name, "Plendra «дом»");
        EXPECT_EQ(listed->kind, kind);
        // A new calendar must take both events and tasks, an address book neither.
        EXPECT_EQ(listed->events, kind == CollectionKind::Calendar);
        EXPECT_EQ(listed->tasks, kind == CollectionKind::Calendar);
        for (const DavCollection& collection : *found) {
            EXPECT_EQ(collection.kind, kind);
        }

        // A collection's own address stands for that collection alone.
        const Result<std::vector<DavCollection>> direct =
            DiscoverCollections(dav, first->url, kind);
        ASSERT_TRUE(direct) << direct.Error().message;
        ASSERT_EQ(direct->size(), 1u);
        EXPECT_EQ(direct->front().url.path, first->url.path);
    }
}

TEST_P(DavServerTest, ListsChangesByTokenAndEveryMemberWhenTheTokenIsRefused) {
    for (const CollectionKind kind : {CollectionKind::Calendar, CollectionKind::AddressBook}) {
        SCOPED_TRACE(kind == CollectionKind::Calendar ? "calendar" : "address book");
        const DavCollection collection = NewCollection(kind);
        const std::string at = collection.url.Text();
        for (const char* name : {"a", "b", "c"}) {
            ASSERT_EQ(other.Put(at + name + Suffix(kind), Body(kind, name, name)).status, 201);
        }
        // An empty token asks for a full listing: complete is true and every member stands in
        // changed.
        const Result<CollectionChanges> all = ListChanges(dav, collection, "");
        ASSERT_TRUE(all) << all.Error().message;
        EXPECT_TRUE(all->complete);
        ASSERT_EQ(all->changed.size(), 3u);
        for (const RemoteItem& item : all->changed) {
            // The listed ETag must be the very one a plain GET gives, because ETags are what
            // conditional writes and deletes compare.
            EXPECT_EQ(item.etag, EtagOf(ResolveReference(collection.url, item.href)->Text()))
                << item.href;
        }
        // An empty token would turn the next call into another full listing, and the test of
        // changes would prove nothing.
        ASSERT_FALSE(all->sync_token.empty());

        // One edit, one deletion and one new item, with "c" left alone. Replacing and deleting may
        // be answered with different success codes, so only the new item is held to 201.
        ASSERT_LT(other.Put(at + "a" + Suffix(kind), Body(kind, "a", "a2")).status, 300);
        ASSERT_LT(other.Delete(at + "b" + Suffix(kind)).status, 300);
        ASSERT_EQ(other.Put(at + "d" + Suffix(kind), Body(kind, "d", "d")).status, 201);
        // Listed since the first token, "a" and "d" are changed and "b" is removed. The untouched
        // "c" is in neither list, and complete is false, so its absence must not be taken for a
        // deletion.
        const Result<CollectionChanges> since = ListChanges(dav, collection, all->sync_token);
        ASSERT_TRUE(since) << since.Error().message;
        EXPECT_FALSE(since->complete);
        const std::string path = collection.url.path;
        EXPECT_EQ(Paths(since->changed),
                  (std::set<std::string>{path + "a" + Suffix(kind), path + "d" + Suffix(kind)}));
        ASSERT_EQ(since->removed.size(), 1u);
        EXPECT_EQ(since->removed.front(), path + "b" + Suffix(kind));
        EXPECT_NE(since->sync_token, all->sync_token);

        // With nothing done since the last token, both lists are empty.
        const Result<CollectionChanges> unchanged = ListChanges(dav, collection, since->sync_token);
        ASSERT_TRUE(unchanged) << unchanged.Error().message;
        EXPECT_TRUE(unchanged->changed.empty() && unchanged->removed.empty());

        // A refused token is no error to the caller: the result is a full listing with complete
        // set. It holds "a", "c" and "d"; the deleted "b" shows only by its absence.
        const Result<CollectionChanges> refused =
            ListChanges(dav, collection, "http://example.invalid/sync/0");
        ASSERT_TRUE(refused) << refused.Error().message;
        EXPECT_TRUE(refused->complete);
        EXPECT_EQ(Paths(refused->changed),
                  (std::set<std::string>{path + "a" + Suffix(kind), path + "c" + Suffix(kind),
                                         path + "d" + Suffix(kind)}));
    }
}

TEST_P(DavServerTest, FetchesBodiesInBatches) {
    for (const CollectionKind kind : {CollectionKind::Calendar, CollectionKind::AddressBook}) {
        SCOPED_TRACE(kind == CollectionKind::Calendar ? "calendar" : "address book");
        const DavCollection collection = NewCollection(kind);
        std::vector<std::string> hrefs;
        for (int i = 0; i < 5; ++i) {
            const std::string name = "item" + std::to_string(i) + Suffix(kind);
            const std::string uid = "uid-" + std::to_string(i);
            ASSERT_EQ(other.Put(collection.url.Text() + name, Body(kind, uid, "Ёлка")).status, 201);
            hrefs.push_back(collection.url.path + name);
        }
        // A sixth href with no item behind it. It must come back in missing and not fail the fetch
        // of the other five.
        hrefs.push_back(collection.url.path + "absent" + Suffix(kind));
        // The limit of 2 is smaller than the six hrefs, so the result has to be put together from
        // several batches.
        const Result<FetchedItems> fetched = FetchItems(dav, collection, hrefs, 2);
        ASSERT_TRUE(fetched) << fetched.Error().message;
        ASSERT_EQ(fetched->items.size(), 5u);
        for (const FetchedItem& item : fetched->items) {
            // Takes the digit after "item" in the href, "3" for "item3.ics", so each body is
            // checked against its own href whatever the order of the answer. One character is
            // enough only while there are at most ten items.
            const std::string digit = item.href.substr(item.href.find("item") + 4, 1);
            EXPECT_NE(item.body.find("UID:uid-" + digit), std::string::npos) << item.body;
            EXPECT_NE(item.body.find("Ёлка"), std::string::npos);
            EXPECT_EQ(item.etag, EtagOf(collection.url.Origin() + item.href));
        }
        ASSERT_EQ(fetched->missing.size(), 1u);
        EXPECT_EQ(fetched->missing.front(), hrefs.back());
    }
}

TEST_P(DavServerTest, WritesOnlyUnderTheirPreconditions) {
    const DavCollection calendar = NewCollection(CollectionKind::Calendar);
    const DavUrl item = *ResolveReference(calendar.url, "new.ics");
    const std::string type = "text/calendar; charset=utf-8";

    // Empty preconditions mean "create only": the first case below repeats such a write on the
    // same address and must fail.
    const Result<WriteOutcome> created = dav.Put(item, EventBody("new", "A"), type, {});
    ASSERT_TRUE(created) << created.Error().message;
    EXPECT_EQ(created->status, WriteStatus::Written);
    const std::string etag = EtagOf(item.Text());
    // A server may leave the ETag out of its answer to a PUT, so it is compared only when given.
    if (!created->etag.empty()) {
        EXPECT_EQ(created->etag, etag);
    }
    struct Case {
        const char* what;
        std::string uid;
        std::string href;
        std::string etag;
        WriteStatus expected;
    };
    // The order counts. The first two writes must change nothing, or the ETag read above would no
    // longer be current for the third. In the last case "other.ics" is free, so its precondition
    // holds and only the UID, already used by "new.ics", can stop it.
    const std::vector<Case> cases = {
        {"new where one exists", "new", "new.ics", "", WriteStatus::PreconditionFailed},
        {"stale ETag", "new", "new.ics", "\"stale\"", WriteStatus::PreconditionFailed},
        {"current ETag", "new", "new.ics", etag, WriteStatus::Written},
        {"UID of another item", "new", "other.ics", "", WriteStatus::UidConflict},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Result<WriteOutcome> written =
            dav.Put(*ResolveReference(calendar.url, c.href), EventBody(c.uid, "B"), type, {c.etag});
        ASSERT_TRUE(written) << written.Error().message;
        EXPECT_EQ(written->status, c.expected);
    }
    // The summary was "A" when the item was created, so "B" shows that an accepted write reached
    // the server.
    EXPECT_NE(other.Send("GET", item.Text()).body.find("SUMMARY:B"), std::string::npos);

    // Xandikos wraps this precondition in a 207 too: it must not pass for a UID conflict.
    DavStatusError refused;
    const Result<WriteOutcome> unreadable =
        dav.Put(*ResolveReference(calendar.url, "bad.ics"), "not a calendar", type, {}, &refused);
    // A body the server will not take is an error and not a WriteOutcome; the flag in the last
    // argument tells this cause from other failures.
    ASSERT_FALSE(unreadable);
    EXPECT_TRUE(refused.body_refused) << refused.status;
}

TEST_P(DavServerTest, DeletesOnlyItemsInsideTheCollection) {
    const DavCollection calendar = NewCollection(CollectionKind::Calendar);
    const DavCollection neighbour = NewCollection(CollectionKind::Calendar);
    const std::string at = calendar.url.Text();
    ASSERT_EQ(other.Put(at + "keep.ics", EventBody("keep", "A")).status, 201);
    ASSERT_EQ(other.Put(neighbour.url.Text() + "n.ics", EventBody("n", "N")).status, 201);
    const std::string etag = EtagOf(at + "keep.ics");
    std::string without_slash = calendar.url.path;
    without_slash.pop_back();
    // Hrefs that name the collection itself, something above it, a neighbour's item, another host,
    // or an item with a slash or query added. The one with "../" begins with the calendar's own
    // path but resolves to the neighbour's "n.ics", so comparing prefixes before resolving would
    // let it through.
    for (const std::string& href :
         {std::string(), std::string("  "), calendar.url.path, without_slash, std::string("."),
          std::string("../"), std::string("keep.ics/"), neighbour.url.path + "n.ics",
          calendar.url.path + "../" + neighbour.url.path.substr(server.HomePath().size()) + "n.ics",
          "http://127.0.0.2:" + base.port + calendar.url.path + "keep.ics",
          calendar.url.path + "keep.ics?x=1", std::string("/")}) {
        SCOPED_TRACE("href «" + href + "»");
        // The ETag is the current one of "keep.ics", so for an href leading there the server's
        // precondition would not stop the request. The refusal has to come from the check of the
        // href.
        const Result<WriteStatus> refused = dav.DeleteItem(calendar.url, href, etag);
        ASSERT_FALSE(refused);
        // The expected words say that the deletion was not sent: the refusal comes before any
        // request.
        EXPECT_NE(refused.Error().message.find("Удаление не отправлено"), std::string::npos)
            << refused.Error().message;
    }
    EXPECT_EQ(other.Send("GET", at + "keep.ics").status, 200);
    EXPECT_EQ(other.Send("GET", neighbour.url.Text() + "n.ics").status, 200);

    // A relative href is accepted here. A stale ETag gives a status and not an error, and the item
    // stays.
    const Result<WriteStatus> stale = dav.DeleteItem(calendar.url, "keep.ics", "\"stale\"");
    ASSERT_TRUE(stale) << stale.Error().message;
    EXPECT_EQ(*stale, WriteStatus::PreconditionFailed);
    EXPECT_EQ(other.Send("GET", at + "keep.ics").status, 200);

    // The same item by its absolute path. The ETag read at the start still fits, since none of the
    // attempts above changed the item.
    const Result<WriteStatus> deleted =
        dav.DeleteItem(calendar.url, calendar.url.path + "keep.ics", etag);
    ASSERT_TRUE(deleted) << deleted.Error().message;
    EXPECT_EQ(*deleted, WriteStatus::Written);
    EXPECT_EQ(other.Send("GET", at + "keep.ics").status, 404);
    // The collection must outlive its last item.
    EXPECT_EQ(other.Send("PROPFIND", at, {}, {{"Depth", "0"}}).status, 207);
}

TEST_P(DavServerTest, ReportsFailuresInRussian) {
    // A path under the user's own home that no test creates, so the failure is about the
    // collection and not about access.
    const DavCollection missing{.url = *ResolveReference(base, server.HomePath() + "nothing/"),
                                .kind = CollectionKind::Calendar};
    const Result<CollectionChanges> listed = ListChanges(dav, missing, "");
    ASSERT_FALSE(listed);
    EXPECT_NE(listed.Error().message.find("нет коллекции"), std::string::npos)
        << listed.Error().message;
    // Never the account's other collections in place of the one asked for.
    const Result<std::vector<DavCollection>> found =
        DiscoverCollections(dav, missing.url, CollectionKind::Calendar);
    ASSERT_FALSE(found);
    EXPECT_NE(found.Error().message.find("нет коллекции"), std::string::npos)
        << found.Error().message;

    if (radicale()) {
        const Credentials wrong{server.User(), "неверный"};
        // A separate client pair, so the fixture's own clients keep the right password.
        HttpClient wrong_http{base, wrong};
        DavClient wrong_dav{wrong_http};
        const Result<std::vector<DavCollection>> refused =
            DiscoverCollections(wrong_dav, base, CollectionKind::Calendar);
        ASSERT_FALSE(refused);
        EXPECT_NE(refused.Error().message.find("неверное имя пользователя или пароль"),
                  std::string::npos)
            << refused.Error().message;
        // The password itself must not appear in the message. The expected text has "неверное",
        // which does not contain "неверный", so the two checks do not clash.
        EXPECT_EQ(refused.Error().message.find("неверный"), std::string::npos);
    }
}

}  // namespace
}  // namespace plendra::test
