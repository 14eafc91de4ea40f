/*
 * Reads integers from stored text, in decimal or hexadecimal, and words the refusal for text that
 * is none. Plain short decimals take a quick path; the rest go through a full parse of leading
 * spaces, sign, base prefix and digits, with an exact overflow check. ParseInteger adds the
 * message to what TryParseInteger finds.
 */
#include "storage/integer_text.h"

#include "storage/cp1251_text.h"

#include <algorithm>
#include <limits>

namespace plendra {
namespace {

// 99 is above either base, so a character that is no digit gives -1, as does "a" in base 10.
int DigitValue(char c, int base) {
    int value = 99;
    if (c >= '0' && c <= '9') {
        value = c - '0';
    } else if (c >= 'a' && c <= 'f') {
        value = c - 'a' + 10;
    } else if (c >= 'A' && c <= 'F') {
        value = c - 'A' + 10;
    }
    return value < base ? value : -1;
}

}  // namespace

std::optional<long long> TryParseInteger(std::string_view text) {
    // Most stored numbers are a few decimal digits, which cannot overflow.
    if (!text.empty() && text.size() <= 18 &&
        std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        // Eighteen nines are still below the maximum, 9223372036854775807, so no check is needed
        // here.
        long long value = 0;
        for (const char c : text) {
            value = value * 10 + (c - '0');
        }
        return value;
    }
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    int base = 10;
    // The prefix follows the sign, so "-$10" is -16.
    if (i < text.size() && text[i] == '$') {
        base = 16;
        ++i;
    } else if (i + 1 < text.size() && text[i] == '0' &&
               (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    // Empty text, a lone sign and a bare prefix such as "0x" end here.
    if (i == text.size()) {
        return std::nullopt;
    }
    // Accumulated as a magnitude so that the most negative value still fits.
    unsigned long long magnitude = 0;
    // The limit is 9223372036854775808 for a negative number and one less for a positive one.
    const unsigned long long limit =
        negative ? 0ULL - static_cast<unsigned long long>(std::numeric_limits<long long>::min())
                 : static_cast<unsigned long long>(std::numeric_limits<long long>::max());
    // Below safe no digit can take the magnitude past the limit: the exact test, a division,
    // is made only above it.
    const unsigned long long safe = (limit - unsigned(base - 1)) / unsigned(base);
    for (; i < text.size(); ++i) {
        const int digit = DigitValue(text[i], base);
        // A trailing space is refused as a non-digit. For a positive decimal at magnitude
        // 922337203685477580, a 7 gives (limit - 7) / 10 = 922337203685477580 and passes, while an
        // 8 gives ...579 and is refused.
        if (digit < 0 ||
            (magnitude > safe && magnitude > (limit - unsigned(digit)) / unsigned(base))) {
            return std::nullopt;
        }
        magnitude = magnitude * unsigned(base) + unsigned(digit);
    }
    return negative ? static_cast<long long>(0ULL - magnitude) : static_cast<long long>(magnitude);
}

std::string NotAnIntegerMessage(std::string_view textCp1251) {
    std::string message(1, '"');
    message += Cp1251ToUtf8(textCp1251);
    message += "\" не является целым числом.";
    return message;
}

Result<long long> ParseInteger(std::string_view textCp1251) {
    const std::optional<long long> value = TryParseInteger(textCp1251);
    if (!value) {
        return Failure(NotAnIntegerMessage(textCp1251));
    }
    return *value;
}

}  // namespace plendra
