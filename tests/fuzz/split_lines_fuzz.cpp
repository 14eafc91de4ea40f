// The line splitter: no line holds a line end, and joining and splitting again gives the same
// lines.

#include "fuzz_check.h"
#include "storage/line_file.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const plendra::Lines lines = plendra::SplitLines(bytes);
    std::size_t total = 0;
    for (const std::string& line : lines) {
        FUZZ_CHECK(line.find_first_of("\r\n") == std::string::npos);
        total += line.size();
    }
    FUZZ_CHECK(total <= size);
    FUZZ_CHECK(plendra::SplitLines(plendra::JoinLines(lines)) == lines);
    return 0;
}
