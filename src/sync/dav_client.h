#pragma once

#include "storage/result.h"
#include "sync/dav_url.h"
#include "sync/http_client.h"
#include "sync/multistatus.h"

#include <optional>
#include <string>
#include <string_view>

namespace plendra {

// The answer of a multistatus request with the address its hrefs are read against.
struct DavAnswer {
    Multistatus multistatus;
    DavUrl base;
};

// A request the server refused with a status a caller may want to act on (a sync token it no
// longer knows, a collection that is missing), kept apart from the message for the user.
struct DavStatusError {
    int status = 0;
    Error error;
    // A write refused for its body alone (a calendar or card the server cannot read).
    bool body_refused = false;
};

enum class WriteStatus {
    Written,
    // The ETag given no longer matches, or an item expected to be new already exists.
    PreconditionFailed,
    // Another resource of the collection already holds that UID.
    UidConflict,
};

struct WriteOutcome {
    WriteStatus status = WriteStatus::Written;
    std::string etag;  // the new ETag when the server gave one, verbatim
};

// What a write may assume about the item already on the server.
struct WriteCondition {
    // Empty: the item must not exist yet (If-None-Match: *). Else the ETag it must still have
    // (If-Match).
    std::string etag;
};

// WebDAV requests of one account, each answer's status turned into a value or a Russian
// message.
class DavClient {
  public:
    explicit DavClient(HttpClient& http) : http_(http) {}

    // A refusal keeps its status in status_error, so that the caller may fall back. A Depth 0
    // PROPFIND whose one resource is reported missing inside the multistatus (Xandikos does
    // so) is a 404 like any other.
    Result<DavAnswer> Propfind(const DavUrl& url, int depth, const std::string& body,
                               DavStatusError* status_error = nullptr);
    Result<DavAnswer> Report(const DavUrl& url, int depth, const std::string& body,
                             DavStatusError* status_error = nullptr);
    Result<void> MakeCollection(const std::string& method, const DavUrl& url,
                                const std::string& body);
    // A body the server will not take is refused with status_error.body_refused set: the
    // other items may still go.
    Result<WriteOutcome> Put(const DavUrl& item, const std::string& body,
                             const std::string& content_type, const WriteCondition& condition,
                             DavStatusError* status_error = nullptr);
    // An item's body and ETag by GET; none when the server no longer has it (404 or 410).
    Result<std::optional<HttpResponse>> Get(const DavUrl& item);
    // Deletes one item of collection, only if it still has etag. Refused, before anything is
    // sent, for an empty href, the collection itself, anything outside it or any collection:
    // one DELETE on a collection's address empties it on some servers.
    Result<WriteStatus> DeleteItem(const DavUrl& collection, std::string_view item_href,
                                   const std::string& etag);

  private:
    Result<DavAnswer> Multistatus207(const std::string& method, const DavUrl& url, int depth,
                                     const std::string& body, DavStatusError* status_error);

    HttpClient& http_;
};

// The Russian message for a status that ends a request.
Error StatusMessage(long status, const std::string& method, const DavUrl& url);

}  // namespace plendra
