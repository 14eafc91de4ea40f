/*
 * Turns a collection's state on the server into lists of changed and removed members, then into
 * their bodies. ListChanges asks for a sync-collection report and follows its continuation tokens;
 * when the server refuses the report, ListAll builds a complete listing with PROPFIND instead.
 * FetchItems takes hrefs, requests them in multiget batches and falls back to a single GET for
 * each one left without a body. The first failure that has no fallback ends either call with its
 * error, and what was gathered so far is dropped.
 */
#include "sync/change_listing.h"

#include "sync/dav_names.h"
#include "sync/dav_requests.h"

#include <algorithm>
#include <set>

namespace plendra {
namespace {

// A server cuts a long change list and says so with 507 for the collection itself; the next
// request, with the token of the part, goes on. Bounded: a server could say so forever.
constexpr int kMaxContinuations = 100;

// Compares decoded paths, so "/cal/my%20list" matches a collection at "/cal/my list/". The slash
// is added only to the server's href; collection.url.path must already end in one. An href that
// cannot be resolved counts as not the collection.
bool IsCollectionItself(const DavCollection& collection, const DavUrl& base,
                        const std::string& href) {
    const Result<DavUrl> url = ResolveReference(base, href);
    if (!url) {
        return false;
    }
    std::string path = DecodedPath(url->path);
    if (path.empty() || path.back() != '/') {
        path += '/';
    }
    return path == DecodedPath(collection.url.path);
}

// Either sign is enough, because the sync report asks only for getetag and its responses may carry
// no resourcetype; there the trailing slash of the href decides.
bool IsMemberCollection(const DavResponse& response) {
    const XmlElement* type = response.Found(kDavNs, "resourcetype");
    return (type != nullptr && type->Child(kDavNs, "collection") != nullptr) ||
           response.href.back() == '/';
}

// Statuses that mean "this server will not list changes since that token", after which the
// full listing serves: Radicale answers an unknown token with 403 valid-sync-token, Xandikos
// with 500, others with 400, 409, 412 or that they know no such report.
bool RefusesToken(int status) {
    // 401, 404 and 410 are left out because they speak of the account or the collection, which a
    // full listing would not cure. A request that failed without an HTTP status leaves 0 here,
    // which is below 400, so it is reported and not retried as a listing.
    return status != 401 && status != 404 && status != 410 && status >= 400;
}

Result<CollectionChanges> ListAll(DavClient& dav, const DavCollection& collection) {
    Result<DavAnswer> answer = dav.Propfind(collection.url, 1, EtagsPropfind());
    if (!answer) {
        return answer.Error();
    }
    CollectionChanges changes{.complete = true};
    for (const DavResponse& response : answer->multistatus.responses) {
        if (IsCollectionItself(collection, answer->base, response.href)) {
            // The token stays empty when the server has none, and an empty token makes the next
            // ListChanges ask for everything again.
            changes.sync_token = response.FoundText(kDavNs, "sync-token");
            continue;
        }
        const std::string etag = response.FoundText(kDavNs, "getetag");
        if (!IsMemberCollection(response) && !etag.empty()) {
            changes.changed.push_back(RemoteItem{response.href, etag});
        }
    }
    return changes;
}

}  // namespace

Result<CollectionChanges> ListChanges(DavClient& dav, const DavCollection& collection,
                                      std::string_view token) {
    // Completeness is settled by the caller's token, not by the tokens of later parts: a first
    // listing cut into three parts is still complete.
    CollectionChanges changes{.complete = token.empty(), .sync_token = std::string(token)};
    for (int part = 0; part < kMaxContinuations; ++part) {
        DavStatusError refused;
        Result<DavAnswer> answer =
            dav.Report(collection.url, 0, SyncCollectionReport(changes.sync_token), &refused);
        if (!answer) {
            if (RefusesToken(refused.status)) {
                // Parts already gathered are dropped here, since ListAll starts a result of its
                // own; mixing them would list members twice.
                return ListAll(dav, collection);
            }
            return answer.Error();
        }
        bool truncated = false;
        for (const DavResponse& response : answer->multistatus.responses) {
            if (IsCollectionItself(collection, answer->base, response.href)) {
                truncated |= response.status == 507;
                continue;
            }
            if (response.status == 404) {
                changes.removed.push_back(response.href);
                continue;
            }
            const std::string etag = response.FoundText(kDavNs, "getetag");
            if (!IsMemberCollection(response) && !etag.empty()) {
                changes.changed.push_back(RemoteItem{response.href, etag});
            }
        }
        // Checked before the token is replaced: an empty one would turn the next continuation, or
        // the next run, into a full listing.
        if (answer->multistatus.sync_token.empty()) {
            return Refusal("Сервер не прислал новый маркер изменений коллекции " +
                           collection.url.Text() + ".");
        }
        changes.sync_token = answer->multistatus.sync_token;
        if (!truncated) {
            return changes;
        }
    }
    return Refusal("Сервер без конца дробит список изменений коллекции " + collection.url.Text() +
                   ".");
}

Result<FetchedItems> FetchItems(DavClient& dav, const DavCollection& collection,
                                const std::vector<std::string>& hrefs, std::size_t batch_size) {
    const bool calendar = collection.kind == CollectionKind::Calendar;
    FetchedItems fetched;
    // A batch size of zero would never advance the loop below. With 120 hrefs and a size of 50 the
    // batches hold 50, 50 and 20.
    batch_size = std::max<std::size_t>(batch_size, 1);
    for (std::size_t first = 0; first < hrefs.size(); first += batch_size) {
        const std::vector<std::string> batch(
            hrefs.begin() + std::ptrdiff_t(first),
            hrefs.begin() + std::ptrdiff_t(std::min(hrefs.size(), first + batch_size)));
        Result<DavAnswer> answer =
            dav.Report(collection.url, 1, MultigetReport(collection.kind, batch));
        if (!answer) {
            return answer.Error();
        }
        std::set<std::string> answered;
        for (const DavResponse& response : answer->multistatus.responses) {
            const XmlElement* data = response.Found(calendar ? kCalDavNs : kCardDavNs,
                                                    calendar ? "calendar-data" : "address-data");
            if (data != nullptr) {
                // Keyed by HrefKey because a server may spell an href otherwise than it was asked,
                // with a full address or other percent-encoding; compared verbatim, such a member
                // would be fetched twice.
                answered.insert(HrefKey(response.href));
                fetched.items.push_back(
                    FetchedItem{response.href, response.FoundText(kDavNs, "getetag"), data->text});
            }
        }
        // An href the report did not give a body for is asked for alone before it counts as
        // gone: Xandikos answers a multiget of a name holding "%23" for the name cut at the
        // '#', as missing.
        for (const std::string& href : batch) {
            if (answered.contains(HrefKey(href))) {
                continue;
            }
            const Result<DavUrl> url = ResolveReference(collection.url, href);
            if (!url) {
                return url.Error();
            }
            Result<std::optional<HttpResponse>> got = dav.Get(*url);
            if (!got) {
                return got.Error();
            }
            // Only a GET answered with 404 or 410 puts an href among the missing; other failures
            // end the whole fetch, so a server error is not taken for a deletion.
            if (!*got) {
                fetched.missing.push_back(href);
                continue;
            }
            fetched.items.push_back(
                FetchedItem{href, std::move((*got)->etag), std::move((*got)->body)});
        }
    }
    return fetched;
}

}  // namespace plendra
