#pragma once

#include "storage/database_text.h"
#include "storage/result.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

namespace plendra {

// The five kinds of record block and the three list blocks of the body.
enum class RecordKind { Contact, Note, Calendar, Link, Task };
enum class ListKind { Groups, Categories, Places };

using RecordNumber = std::int64_t;

struct BlockTags {
    std::string_view open;
    std::string_view close;
    // Lines of the whole block; 0 for a note, whose length is 5 plus the count at offset 2.
    std::size_t fixedLength;
};

BlockTags TagsOf(RecordKind kind);
BlockTags TagsOf(ListKind kind);

// The tag line that text equals, if any, among the eight opening tags (five record kinds, three
// lists): a field or list entry equal to one would be taken for the start of a block.
std::optional<std::string_view> MatchingTagLine(std::string_view text);

// --- the operations below are declared in blocks.h and implemented in blocks.cpp by the
// storage subsystem; see that file for the exact contract of each. ---

}  // namespace plendra
