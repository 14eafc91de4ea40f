#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace plendra {

enum class CollectionKind { Calendar, AddressBook };

// The XML bodies of the requests a sync sends.
std::string XmlEscaped(std::string_view text);
// What tells a collection apart and what the program shows of it; with current-user-principal
// and the home set of kind too, for the first look at an address that may be either.
std::string CollectionsPropfind();
std::string AddressPropfind(CollectionKind kind);
// The ETag of every member and the collection's token (the listing when no sync token
// serves).
std::string EtagsPropfind();
// RFC 6578: the members changed since token (all of them for an empty token).
std::string SyncCollectionReport(std::string_view token);
// The bodies and ETags of hrefs.
std::string MultigetReport(CollectionKind kind, const std::vector<std::string>& hrefs);
// MKCALENDAR for events and tasks, or an extended MKCOL making an address book.
std::string MakeCollectionBody(CollectionKind kind, std::string_view display_name);

}  // namespace plendra
