/*
 * Reads link records out of the database text for the list, the editor and the export, and checks
 * and writes them back. Single links are built by LinkAt, which picks the fields by their distance
 * from the tag line, while the shared record functions walk the blocks and call it. LinkRows uses
 * the same distances but puts the lines straight into table cells. Writing goes the other way:
 * LinkFields lays the fields out in stored order for AppendRecord and SaveRecord.
 */
#include "records/link_records.h"

#include "records/record_reading.h"
#include "records/record_save.h"

#include <algorithm>

namespace plendra {

namespace {

constexpr std::size_t kNameOffset = 2;
constexpr std::size_t kPrefixOffset = 3;
constexpr std::size_t kAddressOffset = 4;
constexpr std::size_t kCommentOffset = 5;

Lines LinkFields(const LinkContent& link) {
    return {link.name, link.prefix, link.address, link.comment};
}

// Indexes without a bounds check, so the whole block must lie inside lines. The length is ignored
// because each field sits at a fixed distance; the parameter keeps the signature that FindContent
// and AllContents are given for notes as well.
LinkContent LinkAt(TextLines lines, std::size_t tagLine, std::size_t /*length*/) {
    return {lines[tagLine + kNameOffset], lines[tagLine + kPrefixOffset],
            lines[tagLine + kAddressOffset], lines[tagLine + kCommentOffset]};
}

}  // namespace

bool IsOpenableAddress(std::string_view address) {
    const auto startsWith = [address](std::string_view prefix) {
        if (address.size() <= prefix.size()) {
            return false;
        }
        for (std::size_t i = 0; i < prefix.size(); ++i) {
            const char c = address[i];
            const char lower = c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
            if (lower != prefix[i]) {
                return false;
            }
        }
        return true;
    };
    return startsWith("https://") ||
           std::any_of(kLinkPrefixes.begin(), kLinkPrefixes.end(), startsWith);
}

LinkContent ReadLink(const DatabaseText& text, std::size_t tagLine) {
    return LinkAt(text.Lines(), tagLine, 0);
}

std::optional<int> LinkPrefixIndex(std::string_view storedPrefix) {
    return ItemStartingLine(storedPrefix, kLinkPrefixes);
}

std::string FullAddress(const LinkContent& link) {
    return link.prefix + link.address;
}

RecordRows LinkRows(const DatabaseText& text) {
    RecordRows rows;
    ReserveRows(rows, text, RecordKind::Link, 3, 96);
    const TextLines lines = text.Lines();
    ForEachWholeRecordFetchedAhead(text, RecordKind::Link, TagsOf(RecordKind::Link).fixedLength,
                                   [&](std::size_t tagLine, std::size_t) {
                                       // The cells follow the list's columns: name, comment,
                                       // address, number. LinksPage takes the address from column
                                       // 2, so a change of order here must be made there too.
                                       rows.AddToCell(lines[tagLine + kNameOffset]);
                                       rows.EndCell();
                                       rows.AddToCell(lines[tagLine + kCommentOffset]);
                                       rows.EndCell();
                                       // The full address: prefix and address as one cell.
                                       rows.AddToCell(lines[tagLine + kPrefixOffset]);
                                       rows.AddToCell(lines[tagLine + kAddressOffset]);
                                       rows.EndCell();
                                       rows.EndRow(lines[tagLine + 1]);
                                   });
    return rows;
}

Result<std::optional<LinkContent>> FindLink(const DatabaseText& text, RecordNumber number) {
    return FindContent(text, RecordKind::Link, number, LinkAt);
}

Result<std::vector<LinkContent>> AllLinks(const DatabaseText& text) {
    return AllContents(text, RecordKind::Link, LinkAt);
}

Result<int> DeleteLink(DatabaseText& text, RecordNumber number) {
    return DeleteRecord(text, RecordKind::Link, number);
}

// Stops at the first failed check, in the order name, prefix, address. Whether a prefix was chosen
// comes from the flag alone; link.prefix is not looked at.
Result<void> ValidateLink(const LinkContent& link, bool prefixChosen) {
    if (link.name.empty()) {
        return Refusal("Отсутствует имя ссылки!");
    }
    if (!prefixChosen) {
        return Refusal("Отсутствует префикс!");
    }
    if (link.address.empty()) {
        return Refusal("Отсутствует адрес!");
    }
    return {};
}

void AppendLink(DatabaseText& text, RecordNumber number, const LinkContent& link) {
    AppendRecord(text, RecordKind::Link, number, LinkFields(link));
}

Result<RecordNumber> SaveLink(DatabaseText& text, std::optional<RecordNumber> edited,
                              const LinkContent& link, const std::filesystem::path& counterBase) {
    return SaveRecord(text, RecordKind::Link, edited, LinkFields(link), counterBase);
}

}  // namespace plendra
