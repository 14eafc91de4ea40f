/*
 * Builds the XML request bodies by joining strings, with no XML library. The bodies share one
 * header and one set of namespace declarations, so the prefixes D, C, A and CS mean the same in
 * each. Text that comes from outside, such as tokens, hrefs and display names, goes through
 * XmlEscaped; the property lists are fixed markup and are inserted as they are.
 */
#include "sync/dav_requests.h"

namespace plendra {
namespace {

constexpr std::string_view kHead = R"(<?xml version="1.0" encoding="utf-8"?>)";
// The leading space matters: the string is appended directly to an element name. The URIs must
// equal those in dav_names.h, by which the answers are searched.
constexpr std::string_view kNamespaces =
    R"( xmlns:D="DAV:" xmlns:C="urn:ietf:params:xml:ns:caldav")"
    R"( xmlns:A="urn:ietf:params:xml:ns:carddav" xmlns:CS="http://calendarserver.org/ns/")";

std::string Propfind(std::string_view properties) {
    return std::string(kHead) + "<D:propfind" + std::string(kNamespaces) + "><D:prop>" +
           std::string(properties) + "</D:prop></D:propfind>";
}

}  // namespace

// Works in one pass over the input, so an ampersand it has written is not escaped again: "R&D"
// grows from 3 characters to 7. Other bytes, UTF-8 sequences included, pass unchanged.
std::string XmlEscaped(std::string_view text) {
    std::string escaped;
    escaped.reserve(text.size());
    for (const char c : text) {
        switch (c) {
            case '&':
                escaped += "&amp;";
                break;
            case '<':
                escaped += "&lt;";
                break;
            case '>':
                escaped += "&gt;";
                break;
            case '"':
                escaped += "&quot;";
                break;
            default:
                escaped += c;
        }
    }
    return escaped;
}

// No getctag or sync-token: a server works them out from every item of every collection it
// lists (seconds for a home of thousands), and the run lists each collection by its own
// token anyway.
constexpr std::string_view kCollectionProperties =
    "<D:resourcetype/><D:displayname/><C:supported-calendar-component-set/>";

std::string CollectionsPropfind() {
    return Propfind(kCollectionProperties);
}

std::string AddressPropfind(CollectionKind kind) {
    return Propfind(std::string(kCollectionProperties) + "<D:current-user-principal/>" +
                    (kind == CollectionKind::Calendar ? "<C:calendar-home-set/>"
                                                      : "<A:addressbook-home-set/>"));
}

// ListAll depends on these: resourcetype to skip nested collections, getetag for each member,
// sync-token from the collection's own response.
std::string EtagsPropfind() {
    return Propfind("<D:resourcetype/><D:getetag/><D:sync-token/><CS:getctag/>");
}

// An empty token leaves the sync-token element empty, which asks for the full membership. Level 1
// limits the report to direct members.
std::string SyncCollectionReport(std::string_view token) {
    return std::string(kHead) + "<D:sync-collection" + std::string(kNamespaces) +
           "><D:sync-token>" + XmlEscaped(token) +
           "</D:sync-token><D:sync-level>1</D:sync-level><D:prop><D:getetag/></D:prop>"
           "</D:sync-collection>";
}

std::string MultigetReport(CollectionKind kind, const std::vector<std::string>& hrefs) {
    const bool calendar = kind == CollectionKind::Calendar;
    std::string body = std::string(kHead) +
                       (calendar ? "<C:calendar-multiget" : "<A:addressbook-multiget") +
                       std::string(kNamespaces) + "><D:prop><D:getetag/>" +
                       (calendar ? "<C:calendar-data/>" : "<A:address-data/>") + "</D:prop>";
    for (const std::string& href : hrefs) {
        // Hrefs are escaped for XML but their percent-encoding is left alone: "/cal/a%20b.ics" is
        // sent just so, as the server listed it.
        body += "<D:href>" + XmlEscaped(href) + "</D:href>";
    }
    return body + (calendar ? "</C:calendar-multiget>" : "</A:addressbook-multiget>");
}

// An address book needs its resourcetype spelled out, since MKCOL alone makes a plain collection;
// MKCALENDAR implies the type. The body must therefore go with the matching method in
// MakeCollection.
std::string MakeCollectionBody(CollectionKind kind, std::string_view display_name) {
    const std::string name = "<D:displayname>" + XmlEscaped(display_name) + "</D:displayname>";
    if (kind == CollectionKind::Calendar) {
        return std::string(kHead) + "<C:mkcalendar" + std::string(kNamespaces) +
               "><D:set><D:prop>" + name +
               "<C:supported-calendar-component-set><C:comp name=\"VEVENT\"/>"
               "<C:comp name=\"VTODO\"/></C:supported-calendar-component-set>"
               "</D:prop></D:set></C:mkcalendar>";
    }
    return std::string(kHead) + "<D:mkcol" + std::string(kNamespaces) + "><D:set><D:prop>" +
           "<D:resourcetype><D:collection/><A:addressbook/></D:resourcetype>" + name +
           "</D:prop></D:set></D:mkcol>";
}

}  // namespace plendra
