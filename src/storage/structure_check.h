#pragma once

#include "storage/blocks.h"
#include "storage/database_text.h"
#include "storage/result.h"

#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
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
// is used twice, a note count that is not a number, a field or list entry equal to an opening
// tag line, a list block missing, repeated or not closed. The problems come in the order of
// their lines.
StructureReport CheckStructure(const DatabaseText& text);

// The problems CheckStructure finds where lines lie (indices from the top): its walk from block
// to block over each run of them, from the block that held the run's first line, each record
// number held against every record's, and each list block one of them lies in or repeats. The
// check of what a change wrote, before it is saved: it reads those blocks, the record numbers
// the text keeps and the lines down to each list, not the whole text.
StructureReport CheckStructureAround(const DatabaseText& text,
                                     const std::vector<std::size_t>& lines);

// The second line of defence of an import, after its change and before its save: the lines
// written since mark (DatabaseText::LinesWrittenSince) with their blocks pass
// CheckStructureAround, or the error naming file says that its contents could not be imported
// safely, and why.
Result<void> CheckImportedStructure(const DatabaseText& text, DatabaseText::WriteMark mark,
                                    std::string_view file);

// CheckStructure of a text given a line at a time, or as its bytes in pieces, without holding
// it: of the lines only those of a block are kept that a broken block would have to read again
// (from the first opening tag line inside it), and the record numbers seen, to find those used
// twice.
class StructureChecker {
  public:
    StructureChecker();
    ~StructureChecker();
    StructureChecker(const StructureChecker&) = delete;
    StructureChecker& operator=(const StructureChecker&) = delete;

    // The next line of the text.
    void Add(std::string_view line);
    // The next bytes of the text, split into lines as SplitLines splits them (the pieces may
    // cut anywhere); not to be mixed with Add.
    void AddBytes(std::string_view bytes);
    // The report once every line was added: CheckStructure of those lines.
    StructureReport Finish();

  private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace plendra
