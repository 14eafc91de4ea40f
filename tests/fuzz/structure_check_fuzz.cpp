// The structure check over any text: it never faults and never names a line the text does not
// have; a text it finds sound has its header.

#include "fuzz_check.h"
#include "storage/line_file.h"
#include "storage/structure_check.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const plendra::DatabaseText text(
        plendra::SplitLines(std::string_view(reinterpret_cast<const char*>(data), size)));
    const plendra::StructureReport report = plendra::CheckStructure(text);
    for (const plendra::StructureProblem& problem : report.problems) {
        FUZZ_CHECK(problem.line < text.Size() || (text.Empty() && problem.line == 0));
        FUZZ_CHECK(!problem.message.empty());
    }
    FUZZ_CHECK(!report.problems.empty() || text.HasHeader());
    return 0;
}
