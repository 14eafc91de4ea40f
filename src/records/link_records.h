#pragma once

#include "storage/blocks.h"
#include "storage/database_text.h"
#include "storage/record_rows.h"
#include "storage/result.h"

#include <array>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plendra {

// A link block: "<link>", number, name, prefix, address without prefix, comment, "</link>".
struct LinkContent {
    std::string name;
    std::string prefix;
    std::string address;
    std::string comment;
};

// The link of the whole link block at tagLine (see ForEachWholeRecord).
LinkContent ReadLink(const DatabaseText& text, std::size_t tagLine);

// The six prefixes the link editor offers, in their order.
inline constexpr std::array<std::string_view, 6> kLinkPrefixes = {"http://", "shttp://", "ftp://",
                                                                  "ed2k://", "news://",  "mailto:"};

// The index of the first prefix that the stored prefix line starts with, tested in the order
// of kLinkPrefixes; none when it starts with none of them.
std::optional<int> LinkPrefixIndex(std::string_view storedPrefix);

// Whether an address may go to the desktop's opener: it starts with one of kLinkPrefixes or
// "https://" (letter case aside, as schemes go) and has something after it. A local path, a
// "file:" address or any other scheme could start a program or show a private file.
bool IsOpenableAddress(std::string_view address);

// The full address: the prefix immediately followed by the address.
std::string FullAddress(const LinkContent& link);

// Rows of the links list in database order: name, comment, full address, record number.
RecordRows LinkRows(const DatabaseText& text);

// The first link with number, none when there is none; an error for a broken block on the way.
Result<std::optional<LinkContent>> FindLink(const DatabaseText& text, RecordNumber number);

// Every link in database order; an error for a block that runs past the end.
Result<std::vector<LinkContent>> AllLinks(const DatabaseText& text);

// Removes every link block with number; how many were removed.
Result<int> DeleteLink(DatabaseText& text, RecordNumber number);

// The editor's checks: "Отсутствует имя ссылки!", "Отсутствует префикс!", "Отсутствует адрес!".
// The comment may be empty.
Result<void> ValidateLink(const LinkContent& link, bool prefixChosen);

// Appends the link block under a number already taken (the contact editor takes the number of
// its link before it knows whether the link is written).
void AppendLink(DatabaseText& text, RecordNumber number, const LinkContent& link);

// Appends the link, or replaces the edited one; the new record number.
Result<RecordNumber> SaveLink(DatabaseText& text, std::optional<RecordNumber> edited,
                              const LinkContent& link, const std::filesystem::path& counterBase);

}  // namespace plendra
