#pragma once

#include "converter/edit_texts.h"
#include "storage/database_text.h"
#include "storage/result.h"

#include <array>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace plendra {

inline constexpr std::size_t kCurrencies = 4;

// The amount edits of the currency page in page order: roubles, then currencies 1 to 4.
inline constexpr std::array<std::string_view, kCurrencies + 1> kAmountEdits = {
    "monr", "mon1", "mon2", "mon3", "mon4"};

// The rates file, opened by its bare name in the current directory: rate and sign of
// currency 1, then of currency 2, 3 and 4, one line each.
inline constexpr std::string_view kRatesFileName = "converter.dat";
inline constexpr std::size_t kRatesFileLines = 2 * kCurrencies;

inline constexpr std::string_view kRatesDamagedMessage =
    "Файл курсов валют отсутствует или повреждён. Задайте курсы и сохраните их.";
inline constexpr std::string_view kRatesEmptyOrZeroMessage =
    "Поля курсов не должны быть пустыми и их значения не должны быть равными нулю.";
inline constexpr std::string_view kRatesSavedMessage = "Курсы валют сохранены.";

// Roubles for one unit of each currency; never zero.
struct CurrencyRates {
    std::array<double, kCurrencies> roublesPerUnit;
};

// The rate and sign texts of the page, in file order (Windows-1251 bytes).
struct RateTexts {
    std::array<std::string, kCurrencies> rates;
    std::array<std::string, kCurrencies> signs;
};

struct LoadedRates {
    // The lines of the file as far as they go, at most eight; each rate that was read is shown
    // with separator, so that saving it again reads it back.
    Lines lines;
    // Unset when the file is missing or unreadable, has fewer than eight lines, or holds a rate
    // that is no number or zero.
    std::optional<CurrencyRates> rates;
};

// Reads the rates file. A rate may have either '.' or ',' as its decimal separator, whichever
// locale it was saved under; typed numbers take only separator.
LoadedRates LoadRatesFile(const std::filesystem::path& file, std::string_view separator);

// The rates to hold after a save: each rate text in turn must be non-empty (else the empty-or-
// zero message), a number (else the conversion error) and non-zero (else the empty-or-zero
// message). Negative rates are accepted.
Result<CurrencyRates> RatesForSaving(const std::array<std::string, kCurrencies>& rates,
                                     std::string_view separator);

// Replaces the rates file with the eight lines of texts.
Result<void> SaveRatesFile(const std::filesystem::path& file, const RateTexts& texts);

// The texts of the other amount edits once the amount edit at source (an index into
// kAmountEdits) holds text. An empty text changes nothing. Roubles are divided by each rate; an
// amount of a currency is multiplied by its rate into roubles, and the other currencies are
// computed from that roubles text. Without valid rates the other amounts are emptied.
Result<EditTexts> RecomputeAmounts(std::size_t source, std::string_view text,
                                   const std::optional<CurrencyRates>& rates,
                                   std::string_view separator);

}  // namespace plendra
