/*
 * Turns a unit-table cell into arithmetic and runs it. ParseConversionCell cuts the text into
 * operator and operand pairs, reducing the four symbols to multiply and add steps, and ApplySteps
 * then carries a value through them in order. Divisors go through NearestReciprocal, which works
 * in 128-bit integers so that the factor is rounded once. Text that does not fit the pattern ends
 * in Malformed, which throws.
 */
#include "converter/conversion_steps.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace plendra {
namespace {

__extension__ typedef unsigned __int128 Wide;

constexpr std::string_view kTimes = "×";
constexpr std::string_view kDivide = "÷";
constexpr std::string_view kPlus = "+";
constexpr std::string_view kMinus = "−";

[[noreturn]] void Malformed(std::string_view cell) {
    throw std::logic_error("malformed conversion cell: " + std::string(cell));
}

double NearestDouble(std::string_view decimal) {
    double value = 0;
    const auto [end, status] =
        std::from_chars(decimal.data(), decimal.data() + decimal.size(), value);
    // The operand must be used up to its last character: from_chars would read "12a" as 12 and
    // report success, so the end pointer is compared as well.
    if (status != std::errc() || end != decimal.data() + decimal.size()) {
        Malformed(decimal);
    }
    return value;
}

}  // namespace

double NearestReciprocal(std::string_view decimal) {
    // d = digits / 10^k, so 1/d = 10^k / digits: an exact fraction, rounded once to the nearest
    // double (ties to even) by integer division.
    Wide digits = 0;
    Wide power = 1;
    bool fraction = false;
    for (const char c : decimal) {
        if (c == '.' && !fraction) {
            fraction = true;
        } else if (c >= '0' && c <= '9' && digits < (Wide(1) << 100)) {
            // The 2^100 bound is tested before this step, so the new value stays below 2^104 and
            // fits 128 bits. For "0.00064516" the loop ends with digits 64516 and power 10^8.
            digits = digits * 10 + Wide(c - '0');
            power = fraction ? power * 10 : power;
        } else {
            Malformed(decimal);
        }
    }
    if (digits == 0 || power > (Wide(1) << 100)) {
        Malformed(decimal);
    }
    Wide numerator = power;
    Wide denominator = digits;
    int scale = 0;  // the quotient is numerator / denominator * 2^-scale
    const Wide low = Wide(1) << 52;
    const Wide high = Wide(1) << 53;
    // Scaling brings the quotient into 2^52 .. 2^53 - 1, the range of a full 53-bit mantissa. For
    // "1852" the numerator starts at 1 and is doubled 63 times, giving scale 63.
    while (numerator / denominator >= high) {
        denominator <<= 1;
        --scale;
    }
    while (numerator / denominator < low) {
        if (numerator >= (Wide(1) << 126)) {
            Malformed(decimal);
        }
        numerator <<= 1;
        ++scale;
    }
    Wide mantissa = numerator / denominator;
    const Wide twiceRemainder = (numerator % denominator) * 2;
    // Rounding up may carry the mantissa to exactly 2^53, which a double still holds exactly, so
    // no second scaling is needed.
    if (twiceRemainder > denominator || (twiceRemainder == denominator && (mantissa & 1) != 0)) {
        ++mantissa;
    }
    return std::ldexp(double(std::uint64_t(mantissa)), -scale);
}

ConversionSteps ParseConversionCell(std::string_view cell) {
    ConversionSteps steps;
    while (!cell.empty()) {
        const std::size_t operatorEnd = cell.find(' ');
        if (operatorEnd == std::string_view::npos) {
            Malformed(cell);
        }
        const std::string_view symbol = cell.substr(0, operatorEnd);
        cell.remove_prefix(operatorEnd + 1);
        const std::size_t operandEnd = std::min(cell.find(' '), cell.size());
        const std::string_view operand = cell.substr(0, operandEnd);
        // The last operand has no space after it, so the cut is limited to what is left; the cell
        // then becomes empty and ends the loop.
        cell.remove_prefix(std::min(operandEnd + 1, cell.size()));
        if (symbol == kTimes) {
            steps.push_back({ConversionStep::Kind::Multiply, NearestDouble(operand)});
        } else if (symbol == kDivide) {
            steps.push_back({ConversionStep::Kind::Multiply, NearestReciprocal(operand)});
        } else if (symbol == kPlus) {
            steps.push_back({ConversionStep::Kind::Add, NearestDouble(operand)});
        } else if (symbol == kMinus) {
            steps.push_back({ConversionStep::Kind::Add, -NearestDouble(operand)});
        } else {
            Malformed(symbol);
        }
    }
    if (steps.empty()) {
        Malformed(cell);
    }
    return steps;
}

// With "− 32 × 5 ÷ 9 + 273.15", 212 goes to 180, 900, about 100 and about 373.15. The order
// matters, because each step works on the previous result.
double ApplySteps(long double x, const ConversionSteps& steps) {
    for (const ConversionStep& step : steps) {
        if (step.kind == ConversionStep::Kind::Multiply) {
            x *= static_cast<long double>(step.operand);
        } else {
            x += static_cast<long double>(step.operand);
        }
    }
    return static_cast<double>(x);
}

}  // namespace plendra
