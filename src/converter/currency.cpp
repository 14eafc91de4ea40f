/*
 * Keeps the currency rates file and computes the amounts that depend on it. LoadRatesFile and
 * RatesForSaving turn rate texts into numbers by similar rules, one giving up quietly on a bad
 * rate and the other returning an error to show; SaveRatesFile writes the texts themselves, not
 * the parsed numbers. RecomputeAmounts uses the resulting rates to derive the other amounts from
 * the one typed. Its divisions rely on both readers refusing a rate of zero.
 */
#include "converter/currency.h"

#include "converter/decimal_number.h"
#include "storage/line_file.h"

#include <cmath>

namespace plendra {
namespace {

Error EmptyOrZero() {
    return Refusal(std::string(kRatesEmptyOrZeroMessage));
}

// The shown text of an amount, or the too-large error when it leaves double's range.
Result<std::string> AmountText(long double amount) {
    // The check comes after narrowing, since a product that is finite in extended precision can
    // still become infinite as a double.
    const double rounded = static_cast<double>(amount);
    if (!std::isfinite(rounded)) {
        return Failure(std::string(kTooLargeMessage));
    }
    return FormatGeneral(rounded);
}

// A stored rate with the decimal separator of this locale: the file may have been saved under a
// locale with the other symbol, so both '.' and ',' count as the separator.
std::string WithSeparatorOf(std::string_view stored, std::string_view separator) {
    std::string text;
    for (const char c : stored) {
        if (c == '.' || c == ',') {
            text += separator;
        } else {
            text += c;
        }
    }
    return text;
}

}  // namespace

LoadedRates LoadRatesFile(const std::filesystem::path& file, std::string_view separator) {
    LoadedRates loaded;
    Result<Lines> lines = ReadLineFile(file);
    if (!lines) {
        return loaded;
    }
    loaded.lines = std::move(lines).Value();
    // Extra lines are ignored, while a shorter file still hands over the lines it has, so that
    // they can be shown without usable rates.
    if (loaded.lines.size() > kRatesFileLines) {
        loaded.lines.resize(kRatesFileLines);
    }
    if (loaded.lines.size() < kRatesFileLines) {
        return loaded;
    }
    CurrencyRates rates{};
    for (std::size_t n = 0; n < kCurrencies; ++n) {
        std::string& line = loaded.lines[2 * n];
        const std::string shown = WithSeparatorOf(line, separator);
        const Result<long double> rate = ParseTypedNumber(shown, separator);
        // Zero is tested on the double, the form in which the rate is kept: a tiny value that is
        // non-zero in extended precision may round to 0 and would then be a zero divisor.
        if (!rate || static_cast<double>(*rate) == 0 ||
            !std::isfinite(static_cast<double>(*rate))) {
            return loaded;
        }
        line = shown;
        rates.roublesPerUnit[n] = static_cast<double>(*rate);
    }
    // Set only after all four rates pass, so one bad rate leaves none in use. Rate lines before
    // the bad one have already been rewritten with the separator; the bad one and those after it
    // stay as stored.
    loaded.rates = rates;
    return loaded;
}

Result<CurrencyRates> RatesForSaving(const std::array<std::string, kCurrencies>& rates,
                                     std::string_view separator) {
    // A separate first pass, so an empty rate anywhere is reported before a malformed one: with
    // "abc" first and the fourth empty, the message is about the empty field.
    for (const std::string& rate : rates) {
        if (rate.empty()) {
            return EmptyOrZero();
        }
    }
    CurrencyRates held{};
    for (std::size_t n = 0; n < kCurrencies; ++n) {
        const Result<long double> rate = ParseTypedNumber(rates[n], separator);
        if (!rate) {
            return rate.Error();
        }
        held.roublesPerUnit[n] = static_cast<double>(*rate);
        if (held.roublesPerUnit[n] == 0) {
            return EmptyOrZero();
        }
        if (!std::isfinite(held.roublesPerUnit[n])) {
            return Failure(std::string(kTooLargeMessage));
        }
    }
    return held;
}

Result<void> SaveRatesFile(const std::filesystem::path& file, const RateTexts& texts) {
    Lines lines;
    for (std::size_t n = 0; n < kCurrencies; ++n) {
        lines.push_back(texts.rates[n]);
        lines.push_back(texts.signs[n]);
    }
    return WriteLineFile(file, lines);
}

// With rates 90 and 100 for currencies 1 and 2, "10" typed in mon1 gives monr "900" and mon2 "9".
// An error at any point returns no texts at all, so the page is never half updated.
Result<EditTexts> RecomputeAmounts(std::size_t source, std::string_view text,
                                   const std::optional<CurrencyRates>& rates,
                                   std::string_view separator) {
    EditTexts texts;
    if (text.empty()) {
        return texts;
    }
    const Result<long double> value = ParseTypedNumber(text, separator);
    if (!value) {
        return value.Error();
    }
    // Tested after parsing, so text that is no number is reported even when there are no rates.
    if (!rates) {
        for (std::size_t edit = 0; edit < kAmountEdits.size(); ++edit) {
            if (edit != source) {
                texts.push_back({std::string(kAmountEdits[edit]), ""});
            }
        }
        return texts;
    }
    const auto& perUnit = rates->roublesPerUnit;
    long double roubles = *value;
    if (source != 0) {
        const Result<std::string> roublesText =
            AmountText(*value * static_cast<long double>(perUnit[source - 1]));
        if (!roublesText) {
            return roublesText.Error();
        }
        texts.push_back({std::string(kAmountEdits[0]), WithSeparator(*roublesText, separator)});
        // The other currencies follow from the roubles as shown, not from the exact product.
        roubles = ReadBackGeneral(*roublesText);
    }
    for (std::size_t n = 1; n < kAmountEdits.size(); ++n) {
        if (n == source) {
            continue;
        }
        const Result<std::string> amount =
            AmountText(roubles / static_cast<long double>(perUnit[n - 1]));
        if (!amount) {
            return amount.Error();
        }
        texts.push_back({std::string(kAmountEdits[n]), WithSeparator(*amount, separator)});
    }
    return texts;
}

}  // namespace plendra
