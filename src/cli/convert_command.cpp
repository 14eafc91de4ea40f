#include "cli/cli_io.h"
#include "cli/commands.h"
#include "converter/currency.h"
#include "converter/decimal_number.h"
#include "converter/quantity_conversion.h"
#include "converter/unit_pages.h"

#include <clocale>
#include <filesystem>
#include <iostream>
#include <map>
#include <optional>

namespace plendra::cli {
namespace {

constexpr std::string_view kUsage = "convert ЕДИНИЦА ЗНАЧЕНИЕ [--separator C] [--rates ФАЙЛ]";

struct ConvertArguments {
    std::string edit;
    std::string value;
    std::optional<std::string> separator;
    std::filesystem::path rates{std::string(kRatesFileName)};
};

// One character (in UTF-8) that cannot be part of a number itself.
bool IsSeparator(std::string_view text) {
    if (text.empty() || (text[0] >= '0' && text[0] <= '9') || text[0] == '-') {
        return false;
    }
    const auto lead = static_cast<unsigned char>(text[0]);
    const std::size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
    return text.size() == length;
}

std::optional<ConvertArguments> ParseArguments(const std::vector<std::string>& args) {
    ConvertArguments parsed;
    std::vector<std::string> positional;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const bool option = args[i] == "--separator" || args[i] == "--rates";
        if (!option) {
            positional.push_back(args[i]);
        } else if (i + 1 == args.size()) {
            return std::nullopt;
        } else if (args[i] == "--separator") {
            parsed.separator = args[++i];
        } else {
            parsed.rates = args[++i];
        }
    }
    if (positional.size() != 2 || (parsed.separator && !IsSeparator(*parsed.separator))) {
        return std::nullopt;
    }
    parsed.edit = positional[0];
    parsed.value = positional[1];
    return parsed;
}

// The decimal symbol of the user's locale, as the window takes it; a full stop when it has none.
std::string LocaleSeparator() {
    std::setlocale(LC_ALL, "");
    const std::lconv* conventions = std::localeconv();
    if (conventions == nullptr || conventions->decimal_point == nullptr ||
        *conventions->decimal_point == '\0') {
        return ".";
    }
    return conventions->decimal_point;
}

std::optional<std::size_t> AmountEditIndex(std::string_view name) {
    for (std::size_t i = 0; i < kAmountEdits.size(); ++i) {
        if (kAmountEdits[i] == name) {
            return i;
        }
    }
    return std::nullopt;
}

int PrintTexts(const EditTexts& texts) {
    for (const EditText& text : texts) {
        std::cout << text.edit << '\t' << text.text << '\n';
    }
    return kExitDone;
}

int PrintError(const Error& error) {
    std::cerr << error.message << '\n';
    return kExitProblems;
}

// The currency page: every other amount edit in page order; those a recomputation leaves alone
// (after an empty value) show the empty text of a freshly opened window.
int ConvertAmount(std::size_t source, const ConvertArguments& args, const std::string& separator) {
    const LoadedRates loaded = LoadRatesFile(args.rates, separator);
    if (!loaded.rates) {
        std::cerr << kRatesDamagedMessage << '\n';
        return kExitUsage;
    }
    const Result<EditTexts> texts = RecomputeAmounts(source, args.value, loaded.rates, separator);
    if (!texts) {
        return PrintError(texts.Error());
    }
    std::map<std::string, std::string> written;
    for (const EditText& text : *texts) {
        written[text.edit] = text.text;
    }
    EditTexts shown;
    for (std::size_t i = 0; i < kAmountEdits.size(); ++i) {
        if (i != source) {
            const std::string name(kAmountEdits[i]);
            shown.push_back({name, written[name]});
        }
    }
    return PrintTexts(shown);
}

}  // namespace

// Prints the texts the converter window shows in the other edits of a page once VALUE stands in
// the edit named UNIT: one line per edit, its name, a tab and the text.
int RunConvert(const std::vector<std::string>& args) {
    const std::optional<ConvertArguments> parsed = ParseArguments(args);
    if (!parsed) {
        return PrintUsage(kUsage);
    }
    const std::optional<QuantityEditPlace> quantity = FindQuantityEdit(parsed->edit);
    const std::optional<std::size_t> amount = AmountEditIndex(parsed->edit);
    if (!quantity && !amount) {
        return PrintUsage(kUsage);
    }
    const std::string separator = parsed->separator ? *parsed->separator : LocaleSeparator();
    if (amount) {
        return ConvertAmount(*amount, *parsed, separator);
    }
    const Result<EditTexts> texts = RecomputeQuantityPage(QuantityPages()[quantity->page],
                                                          quantity->unit, parsed->value, separator);
    return texts ? PrintTexts(*texts) : PrintError(texts.Error());
}

}  // namespace plendra::cli
