/*
 * Turns the text of one edit into the texts of the page's other edits: the text is parsed once,
 * then each target unit gets its own steps, formatting and, where the page asks for it, the cut to
 * five decimals. Results gather in a local list that is returned only when every unit succeeded.
 */
#include "converter/quantity_conversion.h"

#include <cmath>
#include <optional>
#include <string>

namespace plendra {
namespace {

constexpr double kHundredThousandth = 0.00001;

// The shown value cut down to five decimals: read back from its text, scaled, floored (toward
// minus infinity) and scaled back; std::nullopt when the scaled value leaves double's range.
std::optional<std::string> TruncatedToFiveDecimals(const std::string& formatted) {
    // Starting from the 15-digit text keeps binary noise out of the floor: the double nearest 0.29
    // is 0.28999999999999998, but its text "0.29" scales to 29000, not 28999.
    const double scaled = static_cast<double>(ReadBackGeneral(formatted) * 100000.0L);
    if (!std::isfinite(scaled)) {
        return std::nullopt;
    }
    // Flooring moves negative values away from zero: -1.234567 scales to -123456.7, becomes
    // -123457 and ends as -1.23457.
    const long double floored = std::floor(scaled);
    return FormatGeneral(static_cast<double>(floored * kHundredThousandth));
}

}  // namespace

Result<EditTexts> RecomputeQuantityPage(const QuantityPage& page, std::size_t source,
                                        std::string_view text, std::string_view separator) {
    EditTexts texts;
    if (text.empty() || (page.loneMinusIsEmpty && text == "-")) {
        for (std::size_t to = 0; to < page.units.size(); ++to) {
            if (to != source) {
                texts.push_back({std::string(page.units[to].name), ""});
            }
        }
        return texts;
    }
    const Result<long double> value = ParseTypedNumber(text, separator);
    if (!value) {
        return value.Error();
    }
    for (std::size_t to = 0; to < page.units.size(); ++to) {
        if (to == source) {
            continue;
        }
        const double converted = ApplySteps(*value, page.steps[source][to]);
        // FormatGeneral takes finite values only, so this check must come first.
        if (!std::isfinite(converted)) {
            return Failure(std::string(kTooLargeMessage));
        }
        std::optional<std::string> formatted = FormatGeneral(converted);
        if (page.Truncates(source, to)) {
            formatted = TruncatedToFiveDecimals(*formatted);
            if (!formatted) {
                return Failure(std::string(kTooLargeMessage));
            }
        }
        texts.push_back({std::string(page.units[to].name), WithSeparator(*formatted, separator)});
    }
    return texts;
}

}  // namespace plendra
