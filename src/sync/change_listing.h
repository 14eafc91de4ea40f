#pragma once

#include "storage/result.h"
#include "sync/dav_client.h"
#include "sync/discovery.h"

#include <string>
#include <string_view>
#include <vector>

namespace plendra {

// A member of a collection with its ETag, both verbatim.
struct RemoteItem {
    std::string href;
    std::string etag;
};

// What changed in a collection since a sync token.
struct CollectionChanges {
    // True when the server listed every member (no token, or a token refused): a member the
    // client knows and the list lacks is gone. False: only the changes since the token.
    bool complete = false;
    std::vector<RemoteItem> changed;
    std::vector<std::string> removed;  // hrefs; only when not complete
    std::string sync_token;            // to store after a run that fully succeeded
};

// The changes since token by sync-collection (everything for an empty token); when the server
// refuses the token or the report, every member with its ETag by PROPFIND Depth 1.
Result<CollectionChanges> ListChanges(DavClient& dav, const DavCollection& collection,
                                      std::string_view token);

// A member's body as the server sent it.
struct FetchedItem {
    std::string href;
    std::string etag;
    std::string body;
};

struct FetchedItems {
    std::vector<FetchedItem> items;
    std::vector<std::string> missing;  // hrefs the server no longer has
};

// The bodies of hrefs by calendar-multiget or addressbook-multiget, batch_size hrefs a request.
Result<FetchedItems> FetchItems(DavClient& dav, const DavCollection& collection,
                                const std::vector<std::string>& hrefs, std::size_t batch_size = 50);

}  // namespace plendra
