/*
 * Sends the WebDAV requests of one account through HttpClient and sorts each answer into a value
 * the sync can act on or an error for the user. PROPFIND and REPORT share Multistatus207, which
 * insists on status 207 and parses the body; the writes and GET read the status themselves.
 * Outcomes a sync expects, such as a changed ETag, a taken UID or a vanished item, come back as
 * values, while other bad statuses go through StatusMessage. The client keeps no state between
 * calls beyond the reference to the HttpClient, which must outlive it.
 */
#include "sync/dav_client.h"

#include "sync/dav_names.h"

#include <algorithm>

namespace plendra {
namespace {

constexpr const char* kXmlType = "application/xml; charset=utf-8";

bool Succeeded(long status) {
    return status >= 200 && status <= 299;
}

// A server says that a UID is taken by another resource with a no-uid-conflict precondition
// (CalDAV, CardDAV): Radicale in a 409, Xandikos in a multistatus wrapping a 412, as it wraps
// every precondition a body fails.
bool IsUidConflict(const HttpResponse& response) {
    // The body is searched as plain text, so the namespace prefix the server chose for the element
    // does not matter. A 409 without that text is not a UID conflict and falls to RefusesBody in
    // Put.
    return (response.status == 409 || response.status == 207) &&
           response.body.find("no-uid-conflict") != std::string::npos;
}

// Statuses by which a server refuses the one body it was sent, not the account or the
// request: the item waits, the others go on.
bool RefusesBody(long status) {
    // 207 is listed because a multistatus in answer to a PUT carries failures, although its number
    // lies in the success range.
    return status == 207 || status == 400 || status == 409 || status == 413 || status == 415 ||
           status == 422;
}

// Used only by DeleteItem for refusals made before a request is sent, which is what the prefix of
// the message tells the user.
Error Refused(std::string message) {
    return Refusal("Удаление не отправлено: " + std::move(message));
}

// The slash keeps a prefix comparison on a whole path segment: "/cal/" is no prefix of
// "/calendar/a.ics", while "/cal" would be.
std::string WithSlash(std::string path) {
    if (path.empty() || path.back() != '/') {
        path += '/';
    }
    return path;
}

}  // namespace

Error StatusMessage(long status, const std::string& method, const DavUrl& url) {
    const std::string where = method + " " + url.Text();
    switch (status) {
        case 401:
            return Refusal("Сервер " + url.Origin() +
                           " отказал во входе: неверное имя пользователя или пароль.");
        case 403:
            return Refusal("Сервер запретил это действие (" + where + ").");
        case 404:
        case 410:
            return Refusal("На сервере нет коллекции или записи по адресу " + url.Text() + ".");
        case 405:
        case 501:
            return Refusal("Сервер не поддерживает это действие (" + where + ").");
        // Must be handled before the general test for 500 and above, which would otherwise report
        // a full disk as a plain server error.
        case 507:
            return Refusal("На сервере не хватает места (" + where + ").");
        default:
            break;
    }
    if (status >= 500) {
        return Refusal("Ошибка сервера (код " + std::to_string(status) + ") на запросе " + where +
                       ".");
    }
    return Refusal("Сервер ответил кодом " + std::to_string(status) + " на запрос " + where + ".");
}

Result<DavAnswer> DavClient::Multistatus207(const std::string& method, const DavUrl& url, int depth,
                                            const std::string& body, DavStatusError* status_error) {
    HttpRequest request{.method = method, .url = url, .body = body};
    request.headers = {{"Content-Type", kXmlType}, {"Depth", std::to_string(depth)}};
    Result<HttpResponse> response = http_.Send(request);
    if (!response) {
        return response.Error();
    }
    // Other success codes are errors here too: a 200 carries no multistatus to read. The status is
    // copied to status_error only on this path, so after a transport or parsing failure the
    // caller's struct is unchanged.
    if (response->status != 207) {
        Error error = StatusMessage(response->status, method, response->url);
        if (status_error != nullptr) {
            *status_error = DavStatusError{int(response->status), error};
        }
        return error;
    }
    Result<Multistatus> multistatus = ReadMultistatus(response->body);
    if (!multistatus) {
        return multistatus.Error();
    }
    // The base is the url of the response, not the one requested, so relative hrefs are resolved
    // against the address that answered.
    return DavAnswer{std::move(*multistatus), response->url};
}

Result<DavAnswer> DavClient::Propfind(const DavUrl& url, int depth, const std::string& body,
                                      DavStatusError* status_error) {
    Result<DavAnswer> answer = Multistatus207("PROPFIND", url, depth, body, status_error);
    // At greater depths a 404 inside the multistatus concerns one member among others, so the
    // answer is passed on as it is.
    if (!answer || depth != 0) {
        return answer;
    }
    const std::vector<DavResponse>& responses = answer->multistatus.responses;
    // all_of is true for an empty list, hence the separate test: a multistatus with no responses
    // is returned as an answer, not reported as missing.
    const bool missing =
        !responses.empty() && std::all_of(responses.begin(), responses.end(),
                                          [](const DavResponse& r) { return r.status == 404; });
    if (missing) {
        Error error = StatusMessage(404, "PROPFIND", url);
        if (status_error != nullptr) {
            *status_error = DavStatusError{404, error};
        }
        return error;
    }
    return answer;
}

Result<DavAnswer> DavClient::Report(const DavUrl& url, int depth, const std::string& body,
                                    DavStatusError* status_error) {
    return Multistatus207("REPORT", url, depth, body, status_error);
}

Result<void> DavClient::MakeCollection(const std::string& method, const DavUrl& url,
                                       const std::string& body) {
    HttpRequest request{.method = method, .url = url, .body = body};
    request.headers = {{"Content-Type", kXmlType}};
    const Result<HttpResponse> response = http_.Send(request);
    if (!response) {
        return response.Error();
    }
    if (!Succeeded(response->status)) {
        return StatusMessage(response->status, method, response->url);
    }
    return {};
}

Result<WriteOutcome> DavClient::Put(const DavUrl& item, const std::string& body,
                                    const std::string& content_type,
                                    const WriteCondition& condition, DavStatusError* status_error) {
    HttpRequest request{.method = "PUT", .url = item, .body = body};
    request.headers = {{"Content-Type", content_type}};
    // One of the two conditions goes out with every PUT, so a write neither replaces an item that
    // was expected to be new nor overwrites a version the caller has not seen.
    if (condition.etag.empty()) {
        request.headers.emplace_back("If-None-Match", "*");
    } else {
        request.headers.emplace_back("If-Match", condition.etag);
    }
    Result<HttpResponse> response = http_.Send(request);
    if (!response) {
        return response.Error();
    }
    // The order of the checks matters: 412 and the UID conflict are outcomes the caller handles,
    // and a conflict sent as 409 or 207 would otherwise be reported as a refused body.
    if (response->status == 412) {
        return WriteOutcome{WriteStatus::PreconditionFailed, {}};
    }
    if (IsUidConflict(*response)) {
        return WriteOutcome{WriteStatus::UidConflict, {}};
    }
    if (!Succeeded(response->status) || response->status == 207) {
        const bool body_refused = RefusesBody(response->status);
        Error error = body_refused ? Refusal("Сервер не принял запись " + item.Text() + ".")
                                   : StatusMessage(response->status, "PUT", item);
        if (status_error != nullptr) {
            *status_error = DavStatusError{int(response->status), error, body_refused};
        }
        return error;
    }
    // The ETag is empty when the server sent none; the caller then does not know the version it
    // has just written.
    return WriteOutcome{WriteStatus::Written, std::move(response->etag)};
}

Result<std::optional<HttpResponse>> DavClient::Get(const DavUrl& item) {
    Result<HttpResponse> response = http_.Send(HttpRequest{.method = "GET", .url = item});
    if (!response) {
        return response.Error();
    }
    if (response->status == 404 || response->status == 410) {
        return std::optional<HttpResponse>();
    }
    // A 207 is turned away although it is a success code, since its body would be a multistatus
    // and would be stored as the item.
    if (!Succeeded(response->status) || response->status == 207) {
        return StatusMessage(response->status, "GET", item);
    }
    return std::optional<HttpResponse>(std::move(*response));
}

// Checks the address before sending and returns Written also for an item that was already gone.
// PreconditionFailed means the item changed since etag was read and is still there.
Result<WriteStatus> DavClient::DeleteItem(const DavUrl& collection, std::string_view item_href,
                                          const std::string& etag) {
    if (item_href.find_first_not_of(" \t\r\n") == std::string_view::npos) {
        return Refused("пустой адрес записи.");
    }
    // Without an ETag there is nothing for If-Match, and the DELETE would remove whatever version
    // the server holds.
    if (etag.empty()) {
        return Refused("у записи " + std::string(item_href) + " нет ETag.");
    }
    const Result<DavUrl> item = ResolveReference(collection, item_href);
    if (!item) {
        return item.Error();
    }
    // Both paths are decoded so that different percent-encoding of the same path compares equal.
    // For the collection "/cal/" the item "/cal/a.ics" is inside; "/cal/" itself fails the size
    // test and "/calendar/a.ics" the prefix test.
    const std::string collection_path = WithSlash(DecodedPath(collection.path));
    const std::string item_path = DecodedPath(item->path);
    const bool inside = item->Origin() == collection.Origin() && item->query.empty() &&
                        item_path.size() > collection_path.size() &&
                        item_path.compare(0, collection_path.size(), collection_path) == 0;
    // The last test is needed because decoding can uncover a parent step: "/cal/x%2F..%2Fy"
    // becomes "/cal/x/../y", which passes the prefix test.
    if (!inside || item_path.back() == '/' || item_path.find("/../") != std::string::npos) {
        return Refused("адрес " + item->Text() + " не адрес записи внутри коллекции " +
                       collection.Text() + ".");
    }
    // Redirects are not followed, because the new address would not have gone through the checks
    // above.
    HttpRequest request{.method = "DELETE", .url = *item, .follow_redirects = false};
    request.headers = {{"If-Match", etag}};
    const Result<HttpResponse> response = http_.Send(request);
    if (!response) {
        return response.Error();
    }
    if (response->status == 412) {
        return WriteStatus::PreconditionFailed;
    }
    // Gone already is what was asked for.
    if (Succeeded(response->status) || response->status == 404 || response->status == 410) {
        return WriteStatus::Written;
    }
    return StatusMessage(response->status, "DELETE", *item);
}

}  // namespace plendra
