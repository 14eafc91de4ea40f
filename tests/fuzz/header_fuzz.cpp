// The header reader: every header line read as an integer, a colour and a sound path, on any
// text; a colour read from text is written back as text that reads as the same colour.

#include "fuzz_check.h"
#include "storage/header_block.h"
#include "storage/line_file.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const plendra::DatabaseText text(
        plendra::SplitLines(std::string_view(reinterpret_cast<const char*>(data), size)));
    for (std::size_t line = 0; line <= plendra::DatabaseText::kHeaderLines; ++line) {
        const plendra::Result<long long> number = plendra::HeaderInteger(text, line);
        FUZZ_CHECK(number.Ok() || !number.Error().message.empty());
        if (number) {
            plendra::FlagValue(*number);
        }
        const plendra::Result<std::uint32_t> colour = plendra::HeaderColour(text, line);
        if (colour) {
            const plendra::Result<std::uint32_t> back =
                plendra::ParseColourText(plendra::ColourText(*colour));
            FUZZ_CHECK(back.Ok() && *back == *colour);
            plendra::SystemColourIndex(*colour);
        }
        (void)plendra::HeaderSound(text, line, "/nonexistent");
    }
    return 0;
}
