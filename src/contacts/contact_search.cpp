/*
 * Finds contacts by comparing one field, chosen by its offset in the block, with the query byte
 * for byte, and returns the matches in database order.
 */
#include "contacts/contact_search.h"

#include "records/record_reading.h"

namespace plendra {

// An empty query matches every value as a prefix, but only empty values as a whole.
bool ContactValueMatches(std::string_view value, std::string_view query, bool whole) {
    return whole ? value == query : value.starts_with(query);
}

std::vector<RecordRow> SearchContacts(const DatabaseText& text, std::size_t offset,
                                      std::string_view query, bool whole) {
    std::vector<RecordRow> rows;
    // Offsets outside 3 to 24 find nothing, which keeps the number and closing lines out of the
    // search.
    if (offset < contact::kFirstField || offset > contact::kLastField) {
        return rows;
    }
    const TextLines lines = text.Lines();
    ForEachWholeRecord(text, RecordKind::Contact, [&](std::size_t tagLine, std::size_t) {
        if (ContactValueMatches(lines[tagLine + offset], query, whole)) {
            rows.push_back(
                {{lines[tagLine + contact::kSurname], lines[tagLine + contact::kFirstName]},
                 lines[tagLine + contact::kNumber]});
        }
    });
    return rows;
}

}  // namespace plendra
