#pragma once

#include "storage/blocks.h"
#include "storage/database_text.h"

#include <array>
#include <cstddef>
#include <string>
#include <vector>

namespace plendra {

struct StructureProblem {
    std::size_t line;     // 0-based line of the database text the problem is found at
    std::string message;  // UTF-8
};

struct StructureReport {
    std::vector<StructureProblem> problems;
    // Blocks per RecordKind, in the enum's order.
    std::array<std::size_t, kRecordKinds.size()> recordCounts{};
};

// Every structural fault of a database text: fewer than 63 lines, a block that runs past the
// end or lacks its closing tag at its offset, a record number that is not a positive integer or
// is used twice, a note count that is not a number, a field equal to an opening tag line, a
// list block missing, repeated or not closed.
StructureReport CheckStructure(const DatabaseText& text);

}  // namespace plendra
