/*
 * Each call makes one blocking HTTP request on a curl handle of its own and hands back status,
 * ETag and body in a RawAnswer. Put, Delete, MakeCalendar and MakeAddressBook only choose the
 * method, headers and body; Send does the transfer. While it runs, libcurl feeds the answer to
 * Collect and CollectEtag, which write straight into that RawAnswer. EventBody and CardBody build
 * bodies that a test can pass to Put.
 */
#include "other_device.h"

#include <curl/curl.h>

#include <string_view>

namespace plendra::test {
namespace {

std::size_t Collect(char* data, std::size_t size, std::size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

// libcurl calls this for one header line at a time, line end included. The value keeps its quotes,
// so it can go into an If-Match header as it is.
std::size_t CollectEtag(char* data, std::size_t size, std::size_t count, void* user) {
    std::string_view line(data, size * count);
    if (line.size() > 5 && (line.substr(0, 5) == "ETag:" || line.substr(0, 5) == "etag:")) {
        line.remove_prefix(line.find_first_not_of(' ', 5));
        line = line.substr(0, line.find_last_not_of("\r\n") + 1);
        *static_cast<std::string*>(user) = line;
    }
    return size * count;
}

}  // namespace

OtherDevice::OtherDevice(std::string user, std::string password)
    : user_(std::move(user)), password_(std::move(password)) {}

RawAnswer OtherDevice::Send(const std::string& method, const std::string& url,
                            const std::string& body,
                            const std::vector<std::pair<std::string, std::string>>& headers) const {
    RawAnswer answer;
    CURL* curl = curl_easy_init();
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method.c_str());
    curl_easy_setopt(curl, CURLOPT_USERNAME, user_.c_str());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, password_.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer.body);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, CollectEtag);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &answer.etag);
    if (!body.empty()) {
        // libcurl keeps only the pointer, so body has to live until the transfer ends. The method
        // stays the one set through CURLOPT_CUSTOMREQUEST, not POST.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body.c_str());
    }
    // A header without a value stops libcurl from adding "Expect: 100-continue" to larger bodies
    // and waiting for the server's go-ahead.
    curl_slist* list = curl_slist_append(nullptr, "Expect:");
    for (const auto& [name, value] : headers) {
        list = curl_slist_append(list, (name + ": " + value).c_str());
    }
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, list);
    // After a failed transfer status stays 0, which is no HTTP status.
    if (curl_easy_perform(curl) == CURLE_OK) {
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &answer.status);
    }
    // The handle uses the list during the transfer, so it is freed only afterwards.
    curl_slist_free_all(list);
    curl_easy_cleanup(curl);
    return answer;
}

RawAnswer OtherDevice::Put(const std::string& url, const std::string& body) const {
    const bool card = body.find("BEGIN:VCARD") != std::string::npos;
    return Send(
        "PUT", url, body,
        {{"Content-Type", card ? "text/vcard; charset=utf-8" : "text/calendar; charset=utf-8"}});
}

RawAnswer OtherDevice::Delete(const std::string& url) const {
    return Send("DELETE", url);
}

RawAnswer OtherDevice::MakeCalendar(const std::string& url) const {
    return Send("MKCALENDAR", url,
                R"(<?xml version="1.0" encoding="utf-8"?>)"
                R"(<C:mkcalendar xmlns:D="DAV:" xmlns:C="urn:ietf:params:xml:ns:caldav">)"
                R"(<D:set><D:prop><D:displayname>other</D:displayname></D:prop></D:set>)"
                R"(</C:mkcalendar>)",
                {{"Content-Type", "application/xml"}});
}

// CardDAV has no counterpart of MKCALENDAR: an address book is made by MKCOL with a body that
// names its resource type.
RawAnswer OtherDevice::MakeAddressBook(const std::string& url) const {
    return Send("MKCOL", url,
                R"(<?xml version="1.0" encoding="utf-8"?>)"
                R"(<D:mkcol xmlns:D="DAV:" xmlns:A="urn:ietf:params:xml:ns:carddav"><D:set>)"
                R"(<D:prop><D:resourcetype><D:collection/><A:addressbook/></D:resourcetype>)"
                R"(</D:prop></D:set></D:mkcol>)",
                {{"Content-Type", "application/xml"}});
}

// Both values go in as they are, so a comma, semicolon or line break in summary must come escaped.
std::string EventBody(const std::string& uid, const std::string& summary) {
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//other device//EN\r\nBEGIN:VEVENT\r\n"
           "UID:" +
           uid + "\r\nDTSTAMP:20260101T000000Z\r\nDTSTART:20260105T090000Z\r\nSUMMARY:" + summary +
           "\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
}

std::string CardBody(const std::string& uid, const std::string& name) {
    // N has five parts divided by semicolons and name fills the first, the surname: "Петрова"
    // gives "N:Петрова;;;;".
    return "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:" + uid + "\r\nFN:" + name + "\r\nN:" + name +
           ";;;;\r\nEND:VCARD\r\n";
}

}  // namespace plendra::test
