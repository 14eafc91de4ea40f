// The line splitter: no line holds a line end, and joining and splitting again gives the same
// lines. The line store split a piece at a time gives the same lines, and the same tag lines
// with the same numbers as a pass over those lines.

#include "fuzz_check.h"
#include "storage/database_text.h"
#include "storage/database_text_splitter.h"
#include "storage/line_file.h"

#include <cstddef>
#include <cstdint>
#include <string>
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

    plendra::DatabaseText::Splitter splitter;
    // One to eight pieces, cut wherever the size puts them.
    const std::size_t piece = 1 + size / (size > 0 ? 1 + std::size_t(data[0] % 8) : 1);
    for (std::size_t at = 0; at < size; at += piece) {
        splitter.Add(bytes.substr(0, at + piece));
    }
    const plendra::DatabaseText text = splitter.Finish(std::string(bytes));
    const plendra::DatabaseText whole(lines);
    FUZZ_CHECK(text.Lines() == lines);
    for (std::size_t kind = 0; kind < plendra::kTaggedKinds; ++kind) {
        FUZZ_CHECK(text.Tags(kind)->lines == whole.Tags(kind)->lines);
        FUZZ_CHECK(text.Tags(kind)->numbers == whole.Tags(kind)->numbers);
    }
    return 0;
}
