#pragma once

#include "storage/database_text.h"

#include <string>

namespace plendra::test {

// A header whose every line is placeholder: a test that reads a setting sets its line.
inline Lines PlaceholderHeader(const std::string& placeholder = "h") {
    return Lines(DatabaseText::kHeaderLines, placeholder);
}

// The items of the three lists that follow the header; each list is empty unless a test names
// its items.
struct DatabaseLists {
    Lines groups;
    Lines categories;
    Lines places;
};

// A database without records: the placeholder header, then the three lists.
inline DatabaseText EmptyDatabase(const DatabaseLists& lists = {}) {
    Lines after;
    const auto addList = [&after](const std::string& name, const Lines& items) {
        after.push_back("<" + name + ">");
        after.insert(after.end(), items.begin(), items.end());
        after.push_back("</" + name + ">");
    };
    addList("groups", lists.groups);
    addList("categories", lists.categories);
    addList("places", lists.places);
    DatabaseText text(PlaceholderHeader());
    text.Append(after);
    return text;
}

}  // namespace plendra::test
