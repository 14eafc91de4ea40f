// The structure check over any text: it never faults and never names a line the text does not
// have; a text it finds sound has its header. The check of some lines only (what a change
// wrote) agrees with it: it finds nothing in a sound text, and a problem it finds is one the
// whole check finds too.

#include "fuzz_check.h"
#include "storage/line_file.h"
#include "storage/structure_check.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const plendra::DatabaseText text(
        plendra::SplitLines(std::string_view(reinterpret_cast<const char*>(data), size)));
    const plendra::StructureReport report = plendra::CheckStructure(text);
    for (const plendra::StructureProblem& problem : report.problems) {
        FUZZ_CHECK(problem.line < text.Size() || (text.Empty() && problem.line == 0));
        FUZZ_CHECK(!problem.message.empty());
    }
    FUZZ_CHECK(!report.problems.empty() || text.HasHeader());

    // The lines taken as written: runs chosen by the input's first bytes.
    const std::size_t stride = size > 0 ? data[0] % 7 + 1 : 1;
    const std::size_t run = size > 1 ? data[1] % 5 + 1 : 1;
    std::vector<std::size_t> written;
    for (std::size_t line = 0; line < text.Size(); ++line) {
        if (line / run % stride == 0) {
            written.push_back(line);
        }
    }
    const plendra::StructureReport around = plendra::CheckStructureAround(text, written);
    for (const plendra::StructureProblem& problem : around.problems) {
        FUZZ_CHECK(problem.line < text.Size());
        FUZZ_CHECK(!problem.message.empty());
    }
    const bool soundButHeader =
        report.problems.empty() || (report.problems.size() == 1 && !text.HasHeader());
    FUZZ_CHECK(!soundButHeader || around.problems.empty());
    FUZZ_CHECK(around.problems.empty() || !report.problems.empty());
    return 0;
}
