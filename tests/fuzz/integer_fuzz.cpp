// The integer reader of stored numbers: any text either is no integer or reads as one whose
// plain decimal text reads back as the same value.

#include "fuzz_check.h"
#include "storage/integer_text.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::optional<long long> value = plendra::TryParseInteger(text);
    const plendra::Result<long long> result = plendra::ParseInteger(text);
    FUZZ_CHECK(value.has_value() == result.Ok());
    if (value) {
        FUZZ_CHECK(*result == *value);
        FUZZ_CHECK(plendra::TryParseInteger(std::to_string(*value)) == value);
    }
    return 0;
}
