#pragma once

#include "storage/result.h"
#include "sync/dav_url.h"
#include "sync/server_key.h"

#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace plendra {

// The account's name and password, held in memory only: never written, never logged, wiped
// when dropped.
class Credentials {
  public:
    Credentials(std::string user, std::string password);
    ~Credentials();
    Credentials(const Credentials&) = delete;
    Credentials& operator=(const Credentials&) = delete;

    const std::string& User() const { return user_; }
    const std::string& Password() const { return password_; }

  private:
    std::string user_;
    std::string password_;
};

struct HttpRequest {
    std::string method;  // GET, PUT, DELETE, PROPFIND, REPORT, MKCALENDAR, MKCOL
    DavUrl url;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    // Off for a DELETE: a redirect could point it at the collection itself.
    bool follow_redirects = true;
};

struct HttpResponse {
    long status = 0;
    std::string etag;  // exactly as the server sent it, quotes and all: it goes back verbatim
    std::string content_type;
    std::string body;
    DavUrl url;  // where the answer came from, after redirects: the base of its hrefs
};

struct HttpLimits {
    long connect_timeout_seconds = 15;
    // A server that sends nothing for this long is given up on, however long the whole answer
    // takes.
    long stall_seconds = 60;
    // A larger answer is refused rather than held in memory.
    std::size_t max_body_bytes = 64 << 20;
    int max_redirects = 5;
};

// Requests to one account's server over one libcurl handle (its connections are kept for the
// next request). Redirects are followed here, not by libcurl, so that every target passes the
// check of ParseServerUrl and the password goes only to the account's own origin.
// An https server is trusted when the system's certificate store vouches for it, or else when
// it presents the key the user accepted for its origin; any other is refused in the handshake,
// before a byte of the request (or the password) is sent.
class HttpClient {
  public:
    HttpClient(const DavUrl& server, const Credentials& credentials, HttpLimits limits = {},
               AcceptedKeys accepted_keys = {});
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // Any status the server answers is a value; only a transfer that fails is an error.
    Result<HttpResponse> Send(const HttpRequest& request);

    // The pin of the key of the last server refused as untrusted, for the user to accept;
    // empty when none was.
    const std::string& RefusedKeyPin() const { return refused_key_pin_; }

  private:
    Result<HttpResponse> SendOnce(const HttpRequest& request);
    Error UntrustedServer(const DavUrl& url, const std::string* accepted_pin);

    struct Handle;
    std::unique_ptr<Handle> handle_;
    std::string origin_;
    const Credentials& credentials_;
    HttpLimits limits_;
    AcceptedKeys accepted_keys_;
    // Origins whose accepted key served: their next connections go by the pin at once.
    std::set<std::string> pinned_origins_;
    std::string refused_key_pin_;
};

}  // namespace plendra
