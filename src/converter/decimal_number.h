#pragma once

#include "storage/result.h"

#include <limits>
#include <string>
#include <string_view>

namespace plendra {

// The converter computes in the x87 extended format: its 64-bit mantissa is what makes 29 cm
// come out as 0,29 m and not 0,28999.
static_assert(std::numeric_limits<long double>::digits == 64,
              "the converter needs long double with a 64-bit mantissa (x86 extended precision)");

inline constexpr std::string_view kTooLargeMessage = "Значение слишком велико.";

// The error for a text that is no number ("1-2", a lone separator).
inline constexpr std::string_view kNotANumberMessage = "Значение не является числом.";

// The value of a typed number: an optional leading minus, digits and at most one decimal
// separator, with at least one digit. A text beyond the range of extended precision is too
// large; one too close to zero becomes the nearest value that extended precision holds.
Result<long double> ParseTypedNumber(std::string_view text, std::string_view separator);

// The general format with 15 significant digits and '.' as separator: fixed notation for
// magnitudes from 0.00001 below 10^15 after rounding, exponent notation ("1E-6", "1.5E20")
// otherwise; no trailing zeros, "0" for both zeros. The value must be finite.
std::string FormatGeneral(double value);

// The value a text of FormatGeneral stands for, read back in extended precision.
long double ReadBackGeneral(std::string_view formatted);

// A text of FormatGeneral as the user sees it: the '.' replaced by the decimal separator.
std::string WithSeparator(std::string_view formatted, std::string_view separator);

}  // namespace plendra
