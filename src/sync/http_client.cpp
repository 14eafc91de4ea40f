/*
 * Sends HTTP requests through one reused libcurl handle and turns each outcome into a response or
 * an error with a Russian message. Send loops over SendOnce, one round per redirect; SendOnce
 * picks the password and the accepted key for the origin, runs Perform and sorts out its result
 * code. During Perform the two callbacks fill a Transfer, whose response becomes the answer. The
 * handle, the origins reached by their pin and the last refused pin carry over between calls
 * without a lock, so two threads must not use one client at once.
 */
#include "sync/http_client.h"

#include <curl/curl.h>
#include <openssl/crypto.h>

#include <algorithm>
#include <cctype>
#include <mutex>

namespace plendra {
namespace {

// Has to run before curl_easy_init, which would otherwise do the global set-up itself, and that is
// not thread-safe in every libcurl build. With call_once, clients may be constructed on several
// threads.
void InitialiseCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Header names are case-insensitive, and HTTP/2 sends them in lower case. The size test comes
// first because std::equal reads prefix.size() characters of text.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() &&
           std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
               // tolower is undefined for a negative char, hence the cast for bytes above 127.
               return std::tolower(static_cast<unsigned char>(a)) ==
                      std::tolower(static_cast<unsigned char>(b));
           });
}

// The result is a view into the same characters, so it lives no longer than they do; blank input
// gives an empty view.
std::string_view Trimmed(std::string_view text) {
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && space(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && space(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// What the callbacks of one transfer fill in.
struct Transfer {
    explicit Transfer(const HttpLimits& limits) : max_body_bytes(limits.max_body_bytes) {}

    HttpResponse response;
    // The Location value as received, possibly relative; SendOnce resolves it against the
    // request's url.
    std::string location;
    std::size_t max_body_bytes = 0;
    bool too_large = false;
};

std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user) {
    auto& transfer = *static_cast<Transfer*>(user);
    const std::size_t bytes = size * count;
    // A body of exactly max_body_bytes still passes. With the default 64 << 20 = 67108864, one
    // byte more sets too_large, and returning 0 for a non-empty chunk makes libcurl abort the
    // transfer.
    if (transfer.response.body.size() + bytes > transfer.max_body_bytes) {
        transfer.too_large = true;
        return 0;
    }
    transfer.response.body.append(data, bytes);
    return bytes;
}

// libcurl hands over one complete header line per call, with its line end and without a
// terminating zero. From ETag: "a1" the five characters up to the colon are cut and the rest is
// trimmed, which leaves "a1" with its quotes. A return value other than the line's size would
// abort the transfer.
std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* user) {
    auto& transfer = *static_cast<Transfer*>(user);
    const std::string_view line(data, size * count);
    // Each status line starts the headers of another answer (after a 100 Continue, say).
    if (StartsWithNoCase(line, "HTTP/")) {
        // A field that the final answer leaves out must read as empty, not keep what an interim
        // answer said.
        transfer.response.etag.clear();
        transfer.response.content_type.clear();
        transfer.location.clear();
    } else if (StartsWithNoCase(line, "etag:")) {
        transfer.response.etag = Trimmed(line.substr(5));
    } else if (StartsWithNoCase(line, "content-type:")) {
        transfer.response.content_type = Trimmed(line.substr(13));
    } else if (StartsWithNoCase(line, "location:")) {
        transfer.location = Trimmed(line.substr(9));
    }
    return line.size();
}

// Other 3xx codes, such as 304, reach the caller as ordinary answers.
bool IsRedirect(long status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// The listed codes become a Refusal with a message of their own; the rest become a Failure that
// quotes libcurl's text. limits serves the size message alone: 67108864 >> 20 prints 64.
Error TransferError(CURLcode code, const std::string& origin, const HttpLimits& limits) {
    switch (code) {
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_CONNECT:
            return Refusal("Сервер " + origin + " недоступен: нет соединения с ним.");
        case CURLE_OPERATION_TIMEDOUT:
            return Refusal("Сервер " + origin + " не ответил вовремя.");
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CACERT_BADFILE:
            return Refusal("Сертификат сервера " + origin +
                           " не подтверждён хранилищем сертификатов системы; соединение "
                           "прервано.");
        case CURLE_SSL_CONNECT_ERROR:
            return Refusal("Не удалось установить защищённое соединение с сервером " + origin +
                           ".");
        case CURLE_GOT_NOTHING:
        case CURLE_RECV_ERROR:
        case CURLE_SEND_ERROR:
            return Refusal("Сервер " + origin + " оборвал соединение.");
        case CURLE_WRITE_ERROR:
            return Refusal("Ответ сервера " + origin + " больше " +
                           std::to_string(limits.max_body_bytes >> 20) + " МБ; он не принят.");
        default:
            return Failure("Ошибка связи с сервером " + origin + ": " + curl_easy_strerror(code));
    }
}

// One transfer of request on curl, trusted by the system's certificate store or, with pin, by
// that key alone.
CURLcode Perform(CURL* curl, const HttpRequest& request, const Credentials* credentials,
                 const HttpLimits& limits, const std::string* pin, Transfer& transfer) {
    // Drops the options of the previous request (method, body pointer, password, pin) that this
    // one might not set itself. Live connections survive a reset, so reuse still works.
    curl_easy_reset(curl);
    const std::string url = request.url.Text();
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // Without this libcurl may use SIGALRM to time out name lookups, which does not go with
    // threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    if (pin == nullptr) {
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    } else {
        // Only the key the user accepted for this server passes: libcurl compares it in the
        // handshake and drops the connection before any byte of the request. Who signed the
        // certificate and which names it holds prove nothing beyond that key, so the store's
        // check is off for this connection only. Every suite offered authenticates the server by
        // its certificate, so there always is a key to compare.
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 0L);
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 0L);
        curl_easy_setopt(curl, CURLOPT_PINNEDPUBLICKEY, pin->c_str());
        curl_easy_setopt(curl, CURLOPT_SSL_CIPHER_LIST, "DEFAULT:!aNULL:!eNULL");
    }
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, limits.connect_timeout_seconds);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    // Together with the limit of 1 byte per second this ends a transfer that stays below that
    // speed for stall_seconds, with CURLE_OPERATION_TIMEDOUT. A slow but moving download is not
    // cut off.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, limits.stall_seconds);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "Plendra/2.2");
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, OnHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &transfer);
    if (credentials != nullptr) {
        curl_easy_setopt(curl, CURLOPT_HTTPAUTH, CURLAUTH_BASIC);
        curl_easy_setopt(curl, CURLOPT_USERNAME, credentials->User().c_str());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, credentials->Password().c_str());
    }
    if (request.method == "GET") {
        curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    } else {
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, request.method.c_str());
    }
    if (!request.body.empty() || request.method == "PUT") {
        // libcurl keeps this pointer and does not copy the bytes, so request.body must stay
        // unchanged until the transfer ends. The explicit size lets the body hold zero bytes, and
        // lets an empty PUT go out with length 0.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.data());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(request.body.size()));
    }
    curl_slist* headers = nullptr;
    // A server that never answers "100 Continue" would cost a second on every upload.
    headers = curl_slist_append(headers, "Expect:");
    for (const auto& [name, value] : request.headers) {
        headers = curl_slist_append(headers, (name + ": " + value).c_str());
    }
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    const CURLcode code = curl_easy_perform(curl);
    // The handle outlives the list, so its pointer is cleared before the list is freed.
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, nullptr);
    curl_slist_free_all(headers);
    return code;
}

}  // namespace

Credentials::Credentials(std::string user, std::string password)
    : user_(std::move(user)), password_(std::move(password)) {}

Credentials::~Credentials() {
    // A plain memset on memory about to be released may be optimised away; OPENSSL_cleanse is not.
    OPENSSL_cleanse(password_.data(), password_.size());
}

struct HttpClient::Handle {
    CURL* curl = nullptr;
    ~Handle() { curl_easy_cleanup(curl); }
};

// credentials is kept by reference, so the caller's object must outlive the client. server fixes
// the one origin that gets the password.
HttpClient::HttpClient(const DavUrl& server, const Credentials& credentials, HttpLimits limits,
                       AcceptedKeys accepted_keys)
    : handle_(std::make_unique<Handle>()),
      origin_(server.Origin()),
      credentials_(credentials),
      limits_(limits),
      accepted_keys_(std::move(accepted_keys)) {
    InitialiseCurlOnce();
    // A null handle is not reported here; SendOnce turns it into an error on the first request.
    handle_->curl = curl_easy_init();
}

// Defined here because unique_ptr needs the complete Handle to destroy it, and the header only
// declares it.
HttpClient::~HttpClient() = default;

Result<HttpResponse> HttpClient::Send(const HttpRequest& request) {
    HttpRequest current = request;
    for (int redirects = 0;; ++redirects) {
        Result<HttpResponse> response = SendOnce(current);
        // With follow_redirects off the redirect itself is the answer, and its url is then the
        // resolved target, not the address asked.
        if (!response || !IsRedirect(response->status) || !current.follow_redirects) {
            return response;
        }
        // With max_redirects = 5 the first request and five followed redirects are sent; a sixth
        // redirect is refused. An empty path marks a Location that SendOnce could not resolve.
        if (redirects == limits_.max_redirects || response->url.path.empty()) {
            return Refusal("Сервер " + origin_ + " перенаправляет запрос по кругу.");
        }
        // The answer's url holds the Location until it is checked.
        const Result<DavUrl> target = ParseServerUrl(response->url.Text());
        if (!target) {
            return target.Error();
        }
        current.url = *target;
        // 303 asks for the result to be fetched with GET. The other codes repeat the method and
        // body, so a PROPFIND stays a PROPFIND.
        if (response->status == 303) {
            current.method = "GET";
            current.body.clear();
        }
    }
}

Result<HttpResponse> HttpClient::SendOnce(const HttpRequest& request) {
    CURL* curl = handle_->curl;
    if (curl == nullptr) {
        return Failure("Не удалось подготовить соединение с сервером " + origin_ + ".");
    }
    const std::string origin = request.url.Origin();
    const auto accepted = accepted_keys_.find(origin);
    const std::string* pin = request.url.scheme == "https" && accepted != accepted_keys_.end()
                                 ? &accepted->second
                                 : nullptr;
    // Decided anew on each hop: a redirect to another origin goes without the password, and one
    // back to origin_ carries it again.
    const Credentials* credentials = origin == origin_ ? &credentials_ : nullptr;
    Transfer transfer(limits_);
    const bool pinned = pin != nullptr && pinned_origins_.contains(origin);
    CURLcode code = Perform(curl, request, credentials, limits_, pinned ? pin : nullptr, transfer);
    // The system's store comes first, so that a server that has since got a certificate it
    // vouches for is taken as well; the failed handshake sent nothing.
    if (code == CURLE_PEER_FAILED_VERIFICATION && pin != nullptr && !pinned) {
        transfer = Transfer(limits_);
        code = Perform(curl, request, credentials, limits_, pin, transfer);
        // Remembered only after a complete transfer; from then on this client skips the store for
        // the origin and goes straight to the pin.
        if (code == CURLE_OK) {
            pinned_origins_.insert(origin);
        }
    }
    if (code == CURLE_PEER_FAILED_VERIFICATION || code == CURLE_SSL_PINNEDPUBKEYNOTMATCH) {
        return UntrustedServer(request.url, pin);
    }
    if (code != CURLE_OK) {
        return TransferError(transfer.too_large ? CURLE_WRITE_ERROR : code, origin, limits_);
    }
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &transfer.response.status);
    transfer.response.url = request.url;
    if (IsRedirect(transfer.response.status)) {
        const Result<DavUrl> target = ResolveReference(request.url, transfer.location);
        // An unresolvable Location is not an error yet: the empty DavUrl makes Send refuse it if
        // redirects are to be followed.
        transfer.response.url = target ? *target : DavUrl{};
    }
    return std::move(transfer.response);
}

// Asks the server for its key so that the user can be shown what was refused. accepted_pin is null
// when no key had been accepted for the origin.
Error HttpClient::UntrustedServer(const DavUrl& url, const std::string* accepted_pin) {
    std::optional<std::string> pin = ReadServerKeyPin(url, limits_.connect_timeout_seconds);
    if (!pin) {
        // Cleared so that RefusedKeyPin does not offer the key of a server refused earlier.
        refused_key_pin_.clear();
        return TransferError(CURLE_PEER_FAILED_VERIFICATION, url.Origin(), limits_);
    }
    refused_key_pin_ = std::move(*pin);
    return UntrustedKeyMessage(url.Origin(), refused_key_pin_, accepted_pin);
}

}  // namespace plendra
