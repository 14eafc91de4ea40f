#pragma once

#include "storage/blocks.h"
#include "storage/database_text.h"
#include "storage/result.h"

#include <cstddef>
#include <optional>
#include <string_view>
#include <type_traits>
#include <vector>

namespace plendra {

// Reading record blocks into the content of their kind. A reader takes the lines, the tag
// line and the length of a block known to be whole and returns the block's content.
template <typename Reader>
using ContentOf = std::invoke_result_t<Reader, TextLines, std::size_t, std::size_t>;

// Calls visit(tagLine, length) with every whole block of kind, from the top; a broken block
// (a note count that is no number, a block running past the end) is passed over.
template <typename Visit>
void ForEachWholeRecord(const DatabaseText& text, RecordKind kind, Visit visit) {
    ForEachRecord(text, kind, [&](std::size_t tagLine) {
        if (const Result<std::size_t> length = BlockLength(text, kind, tagLine)) {
            visit(tagLine, *length);
        }
    });
}

// The first record of kind with number; none when there is none. An error for a block on the
// way whose number is no number, and for the found block when it is broken (a note count
// that is no number, a block running past the end).
template <typename Reader>
Result<std::optional<ContentOf<Reader>>> FindContent(const DatabaseText& text, RecordKind kind,
                                                     RecordNumber number, Reader read) {
    const Result<std::optional<std::size_t>> tagLine = FindRecord(text, kind, number);
    if (!tagLine) {
        return tagLine.Error();
    }
    if (!*tagLine) {
        return std::optional<ContentOf<Reader>>();
    }
    const Result<std::size_t> length = BlockLength(text, kind, **tagLine);
    if (!length) {
        return length.Error();
    }
    return std::optional<ContentOf<Reader>>(read(text.Lines(), **tagLine, *length));
}

// Every record of kind in database order; the error of the first broken block.
template <typename Reader>
Result<std::vector<ContentOf<Reader>>> AllContents(const DatabaseText& text, RecordKind kind,
                                                   Reader read) {
    std::vector<ContentOf<Reader>> contents;
    std::optional<Error> failure;
    ForEachRecord(text, kind, [&](std::size_t tagLine) {
        if (failure) {
            return;
        }
        const Result<std::size_t> length = BlockLength(text, kind, tagLine);
        if (length) {
            contents.push_back(read(text.Lines(), tagLine, *length));
        } else {
            failure = length.Error();
        }
    });
    if (failure) {
        return *failure;
    }
    return contents;
}

// The drop-down item an editor shows for a stored line: the index of the first of items that
// the line starts with; none when it starts with none of them.
template <typename Items>
std::optional<int> ItemStartingLine(std::string_view line, const Items& items) {
    for (std::size_t index = 0; index < items.size(); ++index) {
        if (line.starts_with(items[index])) {
            return int(index);
        }
    }
    return std::nullopt;
}

}  // namespace plendra
