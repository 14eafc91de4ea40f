/*
 * Converts between the numbers people type or see and binary values, independently of the process
 * locale. ParseTypedNumber checks the text strictly and accepts one given separator. FormatGeneral
 * writes a double with up to 15 significant digits and '.', ReadBackGeneral reads that form again,
 * and WithSeparator makes it fit for display. Reading back must therefore come before the
 * separator is replaced.
 */
#include "converter/decimal_number.h"

#include <charconv>
#include <cmath>
#include <string>
#include <system_error>

namespace plendra {
namespace {

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

}  // namespace

Result<long double> ParseTypedNumber(std::string_view text, std::string_view separator) {
    const auto notANumber = [] { return Failure(std::string(kNotANumberMessage)); };
    // The text is rewritten in the one form from_chars reads ("-12.5"), which does not depend
    // on the process locale.
    std::string plain;
    bool negative = false;
    bool separatorSeen = false;
    bool digitSeen = false;
    // Tells overflow from underflow later, because from_chars reports both with the same status.
    bool wholePartNonZero = false;
    if (!text.empty() && text.front() == '-') {
        negative = true;
        plain.push_back('-');
        text.remove_prefix(1);
    }
    while (!text.empty()) {
        if (IsDigit(text.front())) {
            digitSeen = true;
            wholePartNonZero = wholePartNonZero || (!separatorSeen && text.front() != '0');
            plain.push_back(text.front());
            text.remove_prefix(1);
        } else if (!separatorSeen && !separator.empty() && text.starts_with(separator)) {
            separatorSeen = true;
            plain.push_back('.');
            text.remove_prefix(separator.size());
        } else {
            return notANumber();
        }
    }
    // Refuses "", "-" and a lone separator. Digits on one side are enough: with ',' as separator,
    // "5," is read as 5 and ",5" as 0.5.
    if (!digitSeen) {
        return notANumber();
    }
    long double value = 0;
    const auto [end, status] = std::from_chars(plain.data(), plain.data() + plain.size(), value);
    if (status == std::errc::result_out_of_range) {
        // Beyond the range: too large with a whole part, else nearer to zero than extended
        // precision reaches, which no converted value can tell from zero.
        if (wholePartNonZero) {
            return Failure(std::string(kTooLargeMessage));
        }
        return negative ? -0.0L : 0.0L;
    }
    if (status != std::errc() || end != plain.data() + plain.size()) {
        return notANumber();
    }
    return value;
}

std::string FormatGeneral(double value) {
    // Negative zero also compares equal to 0, so it is shown without a minus sign.
    if (value == 0) {
        return "0";
    }
    // 15 significant digits, correctly rounded: "d.dddddddddddddde+XX".
    char scientific[40];
    const auto written = std::to_chars(scientific, scientific + sizeof scientific, std::fabs(value),
                                       std::chars_format::scientific, 14);
    const std::string_view text(scientific, std::size_t(written.ptr - scientific));
    const std::size_t e = text.find('e');
    // Joins the digits around the point: 1234.5 is written as "1.23450000000000e+03", which leaves
    // "123450000000000" and, once the zeros are trimmed, "12345" with exponent 3.
    std::string digits = std::string(1, text[0]) + std::string(text.substr(2, e - 2));
    int exponent = 0;
    const std::string_view exponentText = text.substr(e + 1);
    // from_chars accepts a leading minus but not a plus, so the plus is stepped over.
    std::from_chars(exponentText.data() + (exponentText.front() == '+' ? 1 : 0),
                    exponentText.data() + exponentText.size(), exponent);
    while (digits.size() > 1 && digits.back() == '0') {
        digits.pop_back();
    }

    std::string result = value < 0 ? "-" : "";
    // Exponents -5 to 14 are written out in full. With exponent 3 there are four whole digits, so
    // "12345" splits into "1234.5"; with exponent -4 three zeros follow the point before the
    // digits. From 1e15 upward the form is "1E15".
    if (exponent >= -5 && exponent < 15) {
        if (exponent >= 0) {
            const std::size_t wholeDigits = std::size_t(exponent) + 1;
            if (digits.size() <= wholeDigits) {
                result += digits + std::string(wholeDigits - digits.size(), '0');
            } else {
                result += digits.substr(0, wholeDigits) + "." + digits.substr(wholeDigits);
            }
        } else {
            result += "0." + std::string(std::size_t(-exponent - 1), '0') + digits;
        }
    } else {
        result += digits.substr(0, 1);
        if (digits.size() > 1) {
            result += "." + digits.substr(1);
        }
        result += "E" + std::to_string(exponent);
    }
    return result;
}

// Works on FormatGeneral's output, including the "E" form. There is no error result: text that
// cannot be read yields 0.
long double ReadBackGeneral(std::string_view formatted) {
    long double value = 0;
    std::from_chars(formatted.data(), formatted.data() + formatted.size(), value);
    return value;
}

std::string WithSeparator(std::string_view formatted, std::string_view separator) {
    std::string shown;
    for (const char c : formatted) {
        if (c == '.') {
            shown += separator;
        } else {
            shown.push_back(c);
        }
    }
    return shown;
}

}  // namespace plendra
