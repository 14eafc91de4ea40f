/*
 * Splits, checks and compares server addresses, leaving the parsing and the resolving of relative
 * references to libcurl's URL API. ParseServerUrl takes what the user typed and ResolveReference
 * takes hrefs from a server; both end in Split, which brings the parts to one form and rejects
 * what a DavUrl may not hold. Paths stay percent-encoded in a DavUrl, and DecodedPath and HrefKey
 * give the decoded forms used for comparing.
 */
#include "sync/dav_url.h"

#include <curl/curl.h>

#include <arpa/inet.h>

#include <algorithm>
#include <cctype>

#include <memory>

namespace plendra {
namespace {

struct UrlHandleDeleter {
    void operator()(CURLU* handle) const { curl_url_cleanup(handle); }
};
using UrlHandle = std::unique_ptr<CURLU, UrlHandleDeleter>;

// A part the address lacks comes back empty, so an empty port means none was written. The text
// belongs to libcurl and must be freed with curl_free once copied.
std::string Part(CURLU* handle, CURLUPart part) {
    char* text = nullptr;
    if (curl_url_get(handle, part, &text, 0) != CURLUE_OK || text == nullptr) {
        return {};
    }
    std::string value(text);
    curl_free(text);
    return value;
}

Error BadAddress(std::string_view text) {
    return Refusal("Неверный адрес сервера: «" + std::string(text) + "».");
}

Result<DavUrl> Split(CURLU* handle, std::string_view text) {
    DavUrl url;
    url.scheme = Part(handle, CURLUPART_SCHEME);
    url.host = Part(handle, CURLUPART_HOST);
    url.port = Part(handle, CURLUPART_PORT);
    url.path = Part(handle, CURLUPART_PATH);
    url.query = Part(handle, CURLUPART_QUERY);
    // The host is stored without the brackets of an IPv6 literal, "[::1]" as "::1", because
    // inet_pton in IsLoopbackHost does not accept them. Origin puts them back.
    if (url.host.size() > 2 && url.host.front() == '[' && url.host.back() == ']') {
        url.host = url.host.substr(1, url.host.size() - 2);
    }
    // Host names know no case; the origin the password goes to is compared as text.
    std::transform(url.host.begin(), url.host.end(), url.host.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    if ((url.scheme != "http" && url.scheme != "https") || url.host.empty()) {
        return BadAddress(text);
    }
    if (!Part(handle, CURLUPART_USER).empty() || !Part(handle, CURLUPART_PASSWORD).empty()) {
        return Refusal(
            "Имя пользователя и пароль не пишутся в адресе сервера: укажите их "
            "отдельно.");
    }
    if (url.path.empty()) {
        url.path = "/";
    }
    return url;
}

}  // namespace

std::string DavUrl::Origin() const {
    // Only an IPv6 literal has a colon in its host, as the port is kept apart.
    const bool bracketed = host.find(':') != std::string::npos;
    std::string origin = scheme + "://" + (bracketed ? "[" + host + "]" : host);
    if (!port.empty()) {
        origin += ":" + port;
    }
    return origin;
}

std::string DavUrl::Text() const {
    return Origin() + path + (query.empty() ? "" : "?" + query);
}

bool IsLoopbackHost(std::string_view host) {
    if (host == "localhost") {
        return true;
    }
    const std::string address(host);
    in_addr v4{};
    if (inet_pton(AF_INET, address.c_str(), &v4) == 1) {
        return (ntohl(v4.s_addr) >> 24) == 127;
    }
    in6_addr v6{};
    return inet_pton(AF_INET6, address.c_str(), &v6) == 1 && IN6_IS_ADDR_LOOPBACK(&v6);
}

Result<DavUrl> ParseServerUrl(std::string_view text) {
    const UrlHandle handle(curl_url());
    if (!handle ||
        curl_url_set(handle.get(), CURLUPART_URL, std::string(text).c_str(), 0) != CURLUE_OK) {
        return BadAddress(text);
    }
    Result<DavUrl> url = Split(handle.get(), text);
    // Plain http is accepted for loopback alone, where the password does not leave the machine.
    // The test needs the host as Split leaves it, lowercase and without brackets.
    if (url && url->scheme == "http" && !IsLoopbackHost(url->host)) {
        return Refusal("Адрес «" + std::string(text) +
                       "» без шифрования: пароль ушёл бы в сеть открытым. Укажите адрес "
                       "https:// (http:// допускается только для этого компьютера).");
    }
    return url;
}

Result<DavUrl> ResolveReference(const DavUrl& base, std::string_view reference) {
    const UrlHandle handle(curl_url());
    if (!handle || curl_url_set(handle.get(), CURLUPART_URL, base.Text().c_str(), 0) != CURLUE_OK ||
        curl_url_set(handle.get(), CURLUPART_URL, std::string(reference).c_str(), 0) != CURLUE_OK) {
        return BadAddress(reference);
    }
    return Split(handle.get(), reference);
}

// Decodes once only: "%41" becomes 4 * 16 + 1 = 65, "A", while "%2520" becomes "%20" and goes no
// further. A percent sign without two hex digits after it is kept. An encoded slash turns into a
// real one, so the result is for comparing and not for a request.
std::string DecodedPath(std::string_view path) {
    auto hex = [](char c) -> int {
        if (c >= '0' && c <= '9') {
            return c - '0';
        }
        if (c >= 'a' && c <= 'f') {
            return c - 'a' + 10;
        }
        if (c >= 'A' && c <= 'F') {
            return c - 'A' + 10;
        }
        return -1;
    };
    std::string decoded;
    decoded.reserve(path.size());
    for (std::size_t i = 0; i < path.size(); ++i) {
        if (path[i] == '%' && i + 2 < path.size() && hex(path[i + 1]) >= 0 &&
            hex(path[i + 2]) >= 0) {
            decoded += char(hex(path[i + 1]) * 16 + hex(path[i + 2]));
            i += 2;
        } else {
            decoded += path[i];
        }
    }
    return decoded;
}

std::string HrefKey(std::string_view href) {
    const std::size_t scheme = href.find("://");
    if (scheme != std::string_view::npos) {
        const std::size_t path = href.find('/', scheme + 3);
        href = path == std::string_view::npos ? std::string_view("/") : href.substr(path);
    }
    return DecodedPath(href);
}

}  // namespace plendra
