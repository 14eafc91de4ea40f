#pragma once

namespace plendra {

// The XML namespaces of WebDAV, CalDAV, CardDAV and the calendar server's CTag.
inline constexpr const char* kDavNs = "DAV:";
inline constexpr const char* kCalDavNs = "urn:ietf:params:xml:ns:caldav";
inline constexpr const char* kCardDavNs = "urn:ietf:params:xml:ns:carddav";
inline constexpr const char* kCalendarServerNs = "http://calendarserver.org/ns/";

}  // namespace plendra
