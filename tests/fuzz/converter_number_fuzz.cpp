// The converter's number reader: any typed text is a number, no number or too large, never a
// fault; a finite number formats to a text that reads back.
//
// Input: one byte choosing the decimal separator, then the typed text.

#include "converter/decimal_number.h"
#include "fuzz_check.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) {
        return 0;
    }
    const std::string_view separator = data[0] % 2 == 0 ? "." : ",";
    const std::string_view typed(reinterpret_cast<const char*>(data) + 1, size - 1);
    const plendra::Result<long double> value = plendra::ParseTypedNumber(typed, separator);
    if (!value) {
        const plendra::Error& error = value.Error();
        FUZZ_CHECK(error.kind == plendra::ErrorKind::Failure &&
                   (error.message == plendra::kNotANumberMessage ||
                    error.message == plendra::kTooLargeMessage));
        return 0;
    }
    FUZZ_CHECK(std::isfinite(*value));
    const double shown = double(*value);
    if (std::isfinite(shown)) {
        const std::string formatted = plendra::FormatGeneral(shown);
        const plendra::Result<long double> back =
            plendra::ParseTypedNumber(plendra::WithSeparator(formatted, separator), separator);
        FUZZ_CHECK(back.Ok() || formatted.find('E') != std::string::npos);
        plendra::ReadBackGeneral(formatted);
    }
    return 0;
}
