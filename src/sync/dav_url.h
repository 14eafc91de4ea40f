#pragma once

#include "storage/result.h"

#include <string>
#include <string_view>

namespace plendra {

// An absolute http or https address, split as libcurl's URL parser reads it.
struct DavUrl {
    std::string scheme;  // "http" or "https", lower case
    std::string host;    // without the brackets of an IPv6 address
    std::string port;    // empty for the scheme's default
    std::string path;    // as written, percent-encoded, "/" at least
    std::string query;

    // scheme://host[:port]path[?query], the form every request is sent to.
    std::string Text() const;
    // scheme://host[:port]: what the password is sent to and nothing else.
    std::string Origin() const;
};

// A server or collection address the user typed or the program stored: http or https only,
// no user name or password inside it (they are asked for apart, and would land in logs and
// files), plain http only to this computer, where nobody else sees the password.
Result<DavUrl> ParseServerUrl(std::string_view text);

// reference (an href of a server's answer, a Location) read against base.
Result<DavUrl> ResolveReference(const DavUrl& base, std::string_view reference);

// 127.0.0.0/8, ::1 and "localhost".
bool IsLoopbackHost(std::string_view host);

// path with every percent escape decoded, so that two spellings of one href compare equal.
std::string DecodedPath(std::string_view path);

// An href as a comparable path: the server may spell the href of an item we named otherwise
// (as an absolute URL, or with other escapes).
std::string HrefKey(std::string_view href);

}  // namespace plendra
