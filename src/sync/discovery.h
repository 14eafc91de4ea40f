#pragma once

#include "storage/result.h"
#include "sync/dav_client.h"
#include "sync/dav_requests.h"
#include "sync/dav_url.h"

#include <string>
#include <string_view>
#include <vector>

namespace plendra {

// A calendar or address book of the account, as its server describes it.
struct DavCollection {
    DavUrl url;  // ends with "/"
    CollectionKind kind = CollectionKind::Calendar;
    std::string display_name;
    // The components a calendar takes; both when the server does not say.
    bool events = false;
    bool tasks = false;
};

// The collections of kind reachable from address: the address itself when it is one, else
// those of the home set of the account's principal, found from the address or, failing that,
// from /.well-known/caldav or /.well-known/carddav of its server.
Result<std::vector<DavCollection>> DiscoverCollections(DavClient& dav, const DavUrl& address,
                                                       CollectionKind kind);

// The home set of kind: where the account's collections of that kind live.
Result<DavUrl> FindHomeSet(DavClient& dav, const DavUrl& address, CollectionKind kind);

// Makes a collection named display_name in home, at the first of "plendra/", "plendra-2/", ...
// that is free, and returns it as the server then lists it.
Result<DavCollection> CreateCollection(DavClient& dav, const DavUrl& home, CollectionKind kind,
                                       std::string_view display_name);

}  // namespace plendra
