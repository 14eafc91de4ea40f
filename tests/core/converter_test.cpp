/*
 * Exercises a unit and currency converter by passing in the text typed into one edit and comparing
 * the texts computed for the others, or the error. Quantity tests find the page and unit by edit
 * name, and compare results as displayed, so truncation, exponent form and separator all count.
 * Tests of parsing, formatting, reciprocals and key filtering pin the smaller steps beneath those
 * results. Currency tests supply the exchange rates directly, while the rates file tests take them
 * through a temporary folder on disk and back.
 */
#include "converter/currency.h"
#include "converter/decimal_number.h"
#include "converter/key_filter.h"
#include "converter/quantity_conversion.h"
#include "converter/unit_pages.h"
#include "storage/line_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace plendra {
namespace {

using Texts = std::map<std::string, std::string>;

// The edit has to be a name that FindQuantityEdit knows, because the place is dereferenced right
// after the check. The check is an EXPECT since googletest's ASSERT macros do not compile in a
// function that returns a value.
Result<EditTexts> Recompute(std::string_view edit, std::string_view typed,
                            std::string_view separator = ",") {
    const std::optional<QuantityEditPlace> place = FindQuantityEdit(edit);
    EXPECT_TRUE(place.has_value()) << edit;
    return RecomputeQuantityPage(QuantityPages()[place->page], place->unit, typed, separator);
}

Texts AsMap(const EditTexts& texts) {
    Texts map;
    for (const EditText& text : texts) {
        map[text.edit] = text.text;
    }
    return map;
}

struct QuantityCase {
    std::string_view edit;
    std::string_view typed;
    Texts expected;  // the edits checked; the page's other edits may show anything
};

// A failed ASSERT leaves just this function: the remaining cases of the table are skipped, but the
// calling test carries on after the call.
void ExpectConversions(const std::vector<QuantityCase>& cases) {
    for (const QuantityCase& test : cases) {
        const Result<EditTexts> result = Recompute(test.edit, test.typed);
        ASSERT_TRUE(result.Ok()) << test.edit << " " << test.typed << ": "
                                 << result.Error().message;
        const Texts shown = AsMap(*result);
        for (const auto& [edit, text] : test.expected) {
            EXPECT_EQ(shown.at(edit), text) << test.typed << " in " << test.edit << " -> " << edit;
        }
    }
}

TEST(QuantityPages, ConvertTypedValuesIntoTheOtherUnits) {
    // Most results are cut to five decimals and lose trailing zeros: 101325 ÷ 133 is
    // 761.842105..., cut to 761.84210 and shown as 761,8421. The cut is a floor, so the sign
    // matters: 1 m gives 39,37007 inches, but -1 m gives -39,37008.
    const std::vector<QuantityCase> cases = {
        {"m",
         "1",
         {{"mm", "1000"},
          {"cm", "100"},
          {"km", "0,001"},
          {"inch", "39,37007"},
          {"foot", "3,28083"},
          {"yard", "1,09361"},
          {"mile", "0,00062"},
          {"smile", "0,00053"}}},
        // Below 0.00001 a result truncates to zero.
        {"mm",
         "1",
         {{"m", "0,001"}, {"km", "0"}, {"inch", "0,03937"}, {"mile", "0"}, {"smile", "0"}}},
        // Extended precision: double arithmetic throughout would give 0,28999.
        {"cm", "29", {{"m", "0,29"}}},
        // Truncated, not rounded.
        {"inch", "1", {{"foot", "0,08333"}, {"yard", "0,02777"}}},
        // Each cell is applied as written: mm to smile has its own factor, m to smile is ÷ 1852.
        {"mm", "1000000000000", {{"smile", "539956,8"}}},
        {"m", "1000000000", {{"smile", "539956,80345"}}},
        // Square kilometres from square metres or centimetres keep 15 significant digits.
        {"m2",
         "1",
         {{"km2", "1E-6"},
          {"mm2", "1000000"},
          {"ar", "0,01"},
          {"ga", "0,0001"},
          {"inch2", "1550,0031"}}},
        {"cm2", "1", {{"km2", "1E-10"}, {"m2", "0,0001"}}},
        {"mm2", "1000000", {{"km2", "0"}, {"m2", "1"}}},
        // Sixteen digits before the separator switch to exponent notation.
        {"km2", "1000", {{"mm2", "1E15"}, {"m2", "1000000000"}}},
        {"atm", "1", {{"pa", "101325"}, {"bar", "1,01325"}, {"mmhg", "761,8421"}}},
        {"mmhg", "1", {{"pa", "133"}, {"atm", "0,00131"}}},
        {"c", "-40", {{"f", "-40"}, {"k", "233,15"}}},
        // The floor goes toward minus infinity.
        {"f", "0", {{"c", "-17,77778"}, {"k", "255,37222"}}},
        {"f", "212", {{"c", "100"}, {"k", "373,15"}}},
        {"k", "0", {{"c", "-273,15"}, {"f", "-459,67"}}},
        {"c", "-", {{"f", ""}, {"k", ""}}},
        {"day", "1", {{"sec", "86400"}, {"hour", "24"}, {"week", "0,14285"}}},
        {"kvt", "1", {{"vt", "1000"}, {"horse", "1,34102"}}},
        {"mvs", "1", {{"kmvh", "3,6"}, {"uzl", "1,94384"}}},
        {"pound", "1", {{"oz", "16"}, {"kg", "0,45359"}, {"stone", "0,07142"}}},
        {"ltr", "1", {{"m3", "0,001"}, {"cm3", "1000"}, {"inch3", "61,02374"}}},
        {"kvth", "1", {{"dj", "3600000"}, {"kcal", "859,84522"}}},
        // A minus sign pasted into an unsigned edit still converts.
        {"m", "-1", {{"mm", "-1000"}, {"inch", "-39,37008"}}},
        // Typed separators at either end.
        {"m", ",5", {{"cm", "50"}}},
        {"m", "2,", {{"cm", "200"}}},
    };
    ExpectConversions(cases);
}

// A horsepower-hour is the power page's horsepower, 745.7 W, for an hour: 2684520 J. Every cell
// of its row and column, and round trips that must land on exactly 1.
TEST(QuantityPages, ConvertHorsepowerHoursOnTheHorsepowerOfThePowerPage) {
    // 1000000 J ÷ 2684520 is 0.372506..., cut to 0.37250 and shown as 0,3725. Because results are
    // cut and not rounded, a factor slightly too small would turn the exact 1 of the round trips
    // into 0,99999.
    ExpectConversions({
        {"horseh",
         "1",
         {{"dj", "2684520"},
          {"kdj", "2684,52"},
          {"kvth", "0,7457"},
          {"cal", "641186,58641"},
          {"kcal", "641,18658"}}},
        {"horseh", "3", {{"kvth", "2,2371"}, {"cal", "1923559,75924"}, {"kcal", "1923,55975"}}},
        {"kvth", "1", {{"horseh", "1,34102"}}},
        {"kvth", "0,7457", {{"horseh", "1"}}},
        {"dj", "2684520", {{"horseh", "1"}}},
        {"dj", "1000000", {{"horseh", "0,3725"}}},
        {"kdj", "1000", {{"horseh", "0,3725"}}},
        {"cal", "1000000", {{"horseh", "1,5596"}}},
        {"kcal", "1000", {{"horseh", "1,5596"}}},
        // Just below one horsepower-hour the result truncates, it does not round up.
        {"cal", "641186", {{"horseh", "0,99999"}}},
        {"kcal", "641,186", {{"horseh", "0,99999"}}},
    });

    // One horsepower for an hour, through the power and time pages, is one horsepower-hour.
    const Result<EditTexts> watts = Recompute("horse", "1");
    ASSERT_TRUE(watts.Ok());
    // The watts are typed as hours on purpose: 745.7 hours are 745.7 × 3600 = 2684520 seconds, the
    // same product as 745.7 W kept up for 3600 seconds, so the texts for seconds and joules must
    // agree.
    const Result<EditTexts> joules = Recompute("hour", AsMap(*watts).at("vt"));
    const Result<EditTexts> horsepowerHour = Recompute("horseh", "1");
    ASSERT_TRUE(joules.Ok() && horsepowerHour.Ok());
    EXPECT_EQ(AsMap(*joules).at("sec"), AsMap(*horsepowerHour).at("dj"));
}

TEST(QuantityPages, WriteEveryOtherEditInPageOrderAndEmptyThemForAnEmptyText) {
    for (const QuantityPage& page : QuantityPages()) {
        for (std::size_t source = 0; source < page.units.size(); ++source) {
            const Result<EditTexts> emptied = RecomputeQuantityPage(page, source, "", ",");
            const Result<EditTexts> filled = RecomputeQuantityPage(page, source, "1", ",");
            ASSERT_TRUE(emptied.Ok() && filled.Ok()) << page.units[source].name;
            ASSERT_EQ(emptied->size(), page.units.size() - 1);
            ASSERT_EQ(filled->size(), page.units.size() - 1);
            // `to` walks the units of the page while `i` walks the results, which leave the source
            // out. With source 1 of three units, results 0 and 1 belong to units 0 and 2.
            for (std::size_t i = 0, to = 0; to < page.units.size(); ++to) {
                if (to == source) {
                    continue;
                }
                EXPECT_EQ((*emptied)[i].edit, page.units[to].name);
                EXPECT_EQ((*emptied)[i].text, "");
                EXPECT_EQ((*filled)[i].edit, page.units[to].name);
                EXPECT_FALSE((*filled)[i].text.empty()) << page.units[to].name;
                ++i;
            }
        }
    }
}

TEST(QuantityPages, UseTheGivenSeparatorForReadingAndWriting) {
    const Result<EditTexts> point = Recompute("m", "1.5", ".");
    ASSERT_TRUE(point.Ok());
    EXPECT_EQ(AsMap(*point).at("km"), "0.0015");
    const Result<EditTexts> comma = Recompute("m", "1.5", ",");
    ASSERT_FALSE(comma.Ok());
    EXPECT_EQ(comma.Error().message, kNotANumberMessage);
}

TEST(QuantityPages, RejectTextsThatAreNoNumbersOrTooLarge) {
    // A lone minus is a number nowhere; only the temperature edits take it for an empty text.
    const std::vector<std::pair<std::string_view, std::string_view>> noNumbers = {
        {"m", ","},   {"m", "-"},   {"m", "1,2,3"}, {"m", "12a"}, {"m", " 1"},
        {"m", "1e5"}, {"c", "1-2"}, {"c", "--1"},   {"c", "-,"},  {"k", "1-"},
    };
    // A minus followed by a separator fails in the edit c, although a minus alone succeeded there
    // in the conversion table with empty texts: it is the state every negative temperature passes
    // through while being typed.
    for (const auto& [edit, typed] : noNumbers) {
        const Result<EditTexts> result = Recompute(edit, typed);
        ASSERT_FALSE(result.Ok()) << typed << " in " << edit;
        EXPECT_EQ(result.Error().message, std::string(kNotANumberMessage)) << typed;
        EXPECT_EQ(result.Error().kind, ErrorKind::Failure);
    }
    // Beyond double after conversion, beyond double while truncating, beyond extended precision.
    for (const std::string& typed :
         {"1" + std::string(306, '0'), "1" + std::string(304, '0'), "1" + std::string(5000, '0')}) {
        // The lengths pick the stage that fails. 1E306 m would be 1E309 mm, above double's limit
        // of about 1.8E308. 1E304 m gives 1E307 mm, which still fits, and fails in the truncation.
        // 1E5000 exceeds even the 80-bit extended limit of about 1.2E4932.
        const Result<EditTexts> result = Recompute("m", typed);
        ASSERT_FALSE(result.Ok()) << typed.size();
        EXPECT_EQ(result.Error().message, kTooLargeMessage);
        EXPECT_EQ(result.Error().kind, ErrorKind::Failure);
    }
}

TEST(DecimalNumbers, FormatInTheGeneralFormWith15SignificantDigits) {
    // Rounding comes before the choice of notation: 999999999999999.9 has fifteen digits before
    // the point, but rounds to 1000000000000000, which has sixteen, and so becomes 1E15. At the
    // small end 0.00001 is still written out, while 0.0000099999 takes the exponent form.
    const std::vector<std::pair<double, std::string_view>> cases = {
        {0.0, "0"},
        {-0.0, "0"},
        {2.5, "2.5"},
        {-17.77778, "-17.77778"},
        {1.0 / 3, "0.333333333333333"},
        {0.1 + 0.2, "0.3"},
        {0.00001, "0.00001"},
        {0.0000099999, "9.9999E-6"},
        {1e-6, "1E-6"},
        {123456789012345.0, "123456789012345"},
        {1e15, "1E15"},
        {1234567890123456.0, "1.23456789012346E15"},
        {999999999999999.9, "1E15"},
        {1.5e20, "1.5E20"},
        {-2.5e-300, "-2.5E-300"},
    };
    for (const auto& [value, text] : cases) {
        EXPECT_EQ(FormatGeneral(value), text) << value;
    }
    EXPECT_EQ(WithSeparator("-1.5E-6", ","), "-1,5E-6");
}

TEST(DecimalNumbers, ParseTypedTextsWithTheSeparator) {
    EXPECT_EQ(*ParseTypedNumber("12,5", ","), 12.5L);
    EXPECT_EQ(*ParseTypedNumber("-3", ","), -3.0L);
    EXPECT_EQ(*ParseTypedNumber("0,29", ","), 0.29L);  // nearest extended value, not double
    // 1E-5001 lies below the smallest extended value. Underflow counts as zero, whereas a text too
    // large to hold is an error.
    EXPECT_EQ(*ParseTypedNumber("0," + std::string(5000, '0') + "1", ","), 0.0L);
    // An empty text is an error here, while the page functions answer it with success, so they
    // have to treat it apart from the parser's other failures.
    for (std::string_view text : {"", ",", "1.5", "+1", "1 "}) {
        EXPECT_FALSE(ParseTypedNumber(text, ",").Ok()) << text;
    }
}

TEST(ConversionCells, DivisorsBecomeTheNearestDoubleOfTheirReciprocal) {
    // These divisors are whole numbers below 2^53, so stod gives them exactly and the one IEEE
    // division rounds once, to the nearest double. That makes 1.0 / divisor a valid reference.
    for (std::string_view divisor : {"3", "7", "1852", "604800", "2589988110336"}) {
        EXPECT_EQ(NearestReciprocal(divisor), 1.0 / std::stod(std::string(divisor))) << divisor;
    }
    EXPECT_EQ(NearestReciprocal("0.5"), 2.0);
    // 0.3048 has no exact double, so 1.0 / 0.3048 would round twice and could miss the nearest
    // value by the last bit. The expected values therefore carry more digits than a double holds
    // and are rounded once, by the compiler.
    EXPECT_EQ(NearestReciprocal("0.3048"), 3.2808398950131233595800524934383);
    EXPECT_EQ(NearestReciprocal("0.00064516"), 1550.0031000062000124000248000496);
    EXPECT_EQ(NearestReciprocal("1.34280007387"), 0.74471249999112870543291817818761);
    EXPECT_EQ(NearestReciprocal("0.7457"), 1.3410218586562960976263913101784);

    const ConversionSteps steps = ParseConversionCell("− 32 × 5 ÷ 9 + 273.15");
    // Steps run from left to right without operator precedence: 212 °F gives 212 - 32 = 180, × 5 =
    // 900, ÷ 9 = 100, + 273.15 = 373.15 K. A subtraction is kept as an Add of the negated operand,
    // and a division keeps the reciprocal as its operand.
    ASSERT_EQ(steps.size(), 4u);
    EXPECT_EQ(steps[0].kind, ConversionStep::Kind::Add);
    EXPECT_EQ(steps[0].operand, -32.0);
    EXPECT_EQ(steps[2].operand, 1.0 / 9);
    // Cells use the point whatever separator the edits have, so a comma is malformed, and that is
    // reported by an exception instead of a Result.
    EXPECT_THROW(ParseConversionCell("× 1,5"), std::logic_error);
}

TEST(KeyFilters, PassDigitsAndOneSeparatorAndSignsOnlyWhereSigned) {
    constexpr auto U = NumberSign::Unsigned;
    constexpr auto S = NumberSign::Signed;
    struct Case {
        std::string_view text;
        char32_t typed;
        std::string_view separator;
        NumberSign sign;
        std::optional<std::string> entered;
    };
    // Point and comma both act as the decimal key: the separator in force is entered, or nothing
    // if the text already holds one. The position of a minus is not judged: after `1` it still
    // passes in a signed edit, and the resulting `1-` is refused when the text is parsed.
    const std::vector<Case> cases = {
        {"", U'7', ",", U, "7"},
        {"12", U'.', ",", U, ","},
        {"12", U',', ",", U, ","},
        {"12", U',', ".", U, "."},
        {"1,5", U',', ",", U, std::nullopt},
        {"1,5", U'.', ",", U, std::nullopt},
        {"1,5", kBackspace, ",", U, "\b"},
        {"", U'-', ",", U, std::nullopt},
        {"", U'-', ",", S, "-"},
        {"1-", U'-', ",", S, "-"},
        {"1,5", U'.', ",", S, std::nullopt},
        {"", U'a', ",", S, std::nullopt},
        {"", U' ', ",", U, std::nullopt},
        {"", U'+', ",", S, std::nullopt},
        {"", U'ж', ",", U, std::nullopt},
        {"", U'\x16', ",", U, std::nullopt},  // Ctrl+V typed as a character
        {"", U'\r', ",", U, std::nullopt},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(FilterTypedCharacter(test.text, test.typed, test.separator, test.sign),
                  test.entered)
            << test.text << " + U+" << std::hex << unsigned(test.typed);
    }
}

constexpr CurrencyRates kSampleRates{{30, 40, 0.5, 2}};

TEST(CurrencyPage, ConvertsRoublesAndCurrenciesThroughTheRates) {
    struct Case {
        std::size_t source;
        std::string_view typed;
        EditTexts expected;
    };
    // Source 0 is the rouble edit: 60 ÷ 30, 40, 0.5 and 2 gives 2, 1.5, 120 and 30. A currency
    // goes through roubles first: 1 of mon2 is 40 roubles, and 40 ÷ 30 is 1.333... An empty text
    // returns no edits, unlike the quantity pages, which return empty texts.
    const std::vector<Case> cases = {
        {0, "60", {{"mon1", "2"}, {"mon2", "1,5"}, {"mon3", "120"}, {"mon4", "30"}}},
        {2, "1", {{"monr", "40"}, {"mon1", "1,33333333333333"}, {"mon3", "80"}, {"mon4", "20"}}},
        // The other currencies follow from the roubles as written, to 15 digits.
        {1, "1,5", {{"monr", "45"}, {"mon2", "1,125"}, {"mon3", "90"}, {"mon4", "22,5"}}},
        {0, "", {}},
    };
    for (const Case& test : cases) {
        const Result<EditTexts> result =
            RecomputeAmounts(test.source, test.typed, kSampleRates, ",");
        ASSERT_TRUE(result.Ok()) << test.typed;
        EXPECT_EQ(*result, test.expected) << test.typed;
    }
}

TEST(CurrencyPage, EmptiesTheOtherAmountsWithoutRatesAndRejectsNoNumbers) {
    const Result<EditTexts> withoutRates = RecomputeAmounts(3, "5", std::nullopt, ",");
    ASSERT_TRUE(withoutRates.Ok());
    EXPECT_EQ(*withoutRates, (EditTexts{{"monr", ""}, {"mon1", ""}, {"mon2", ""}, {"mon4", ""}}));

    const Result<EditTexts> lone = RecomputeAmounts(0, ",", kSampleRates, ",");
    ASSERT_FALSE(lone.Ok());
    EXPECT_EQ(lone.Error().message, std::string(kNotANumberMessage));

    // Dividing 0 by -2 gives negative zero in floating point, which has to be shown without its
    // sign.
    const CurrencyRates negative{{-2, 1, 1, 1}};
    EXPECT_EQ(RecomputeAmounts(0, "1", negative, ",")->front(), (EditText{"mon1", "-0,5"}));
    EXPECT_EQ(RecomputeAmounts(0, "0", negative, ",")->front(), (EditText{"mon1", "0"}));
}

TEST(CurrencyPage, ValidatesRatesForSavingInOrder) {
    using Rates = std::array<std::string, kCurrencies>;
    // A negative rate is accepted; zero is refused, since roubles are divided by the rate.
    const Result<CurrencyRates> good = RatesForSaving(Rates{"30", "40", "0,5", "-2"}, ",");
    ASSERT_TRUE(good.Ok());
    EXPECT_EQ(good->roublesPerUnit, (std::array<double, 4>{30, 40, 0.5, -2}));

    const std::string emptyOrZero(kRatesEmptyOrZeroMessage);
    const std::vector<std::pair<Rates, std::string>> failures = {
        {{"30", "40", "", "2"}, emptyOrZero},
        {{"30", "40", "0", "2"}, emptyOrZero},
        {{"30", "40", "0,00", "2"}, emptyOrZero},
        {{"30", ",", "0,5", "2"}, std::string(kNotANumberMessage)},
        // Empty fields are looked for before anything is parsed; then field by field.
        {{",", "40", "", "2"}, emptyOrZero},
        {{"0", ",", "0,5", "2"}, emptyOrZero},
        {{"30", ",", "0", "2"}, std::string(kNotANumberMessage)},
    };
    // Zero is judged by value, so 0,00 fails like 0. The last three cases hold two faults each to
    // fix which is reported: a zero in field one comes before an unreadable field two, but an
    // unreadable field two comes before a zero in field three.
    for (const auto& [rates, message] : failures) {
        const Result<CurrencyRates> result = RatesForSaving(rates, ",");
        ASSERT_FALSE(result.Ok()) << rates[0] << " " << rates[1] << " " << rates[2];
        EXPECT_EQ(result.Error().message, message) << rates[0] << " " << rates[1];
    }
}

class RatesFileTest : public testing::Test {
  protected:
    void SetUp() override {
        // Process id and test name keep the folders apart when tests run in parallel processes.
        folder_ = std::filesystem::temp_directory_path() /
                  ("converter_test_" + std::to_string(::getpid()) + "_" +
                   testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    std::filesystem::path Write(const std::string& bytes) const {
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before a caller reads it. Opening truncates, which lets a loop reuse the
        // name, and binary mode keeps the line ends as given.
        std::ofstream(File(), std::ios::binary) << bytes;
        return File();
    }
    std::filesystem::path File() const { return folder_ / kRatesFileName; }

    std::filesystem::path folder_;
};

TEST_F(RatesFileTest, SavesEightCp1251LinesAndLoadsThemBack) {
    // The file alternates these two lists, rate then sign. \x88 is the euro sign in Windows-1251.
    // The empty last sign still takes a line, and loading has to keep it, because a file of seven
    // lines yields no rates.
    const RateTexts texts{{"30", "40", "0,5", "2"}, {"$", "\x88", "x", ""}};
    ASSERT_TRUE(SaveRatesFile(File(), texts).Ok());
    EXPECT_EQ(*ReadFileBytes(File()), "30\r\n$\r\n40\r\n\x88\r\n0,5\r\nx\r\n2\r\n\r\n");

    const LoadedRates loaded = LoadRatesFile(File(), ",");
    EXPECT_EQ(loaded.lines, (Lines{"30", "$", "40", "\x88", "0,5", "x", "2", ""}));
    ASSERT_TRUE(loaded.rates.has_value());
    EXPECT_EQ(loaded.rates->roublesPerUnit, (std::array<double, 4>{30, 40, 0.5, 2}));
}

TEST_F(RatesFileTest, LoadsWhatItCanFromDamagedFilesButNoRates) {
    struct Case {
        std::string bytes;
        std::size_t lines;
        bool rates;
    };
    const std::vector<Case> cases = {
        {"30\n$\n40\n€\n0,5\nx\n2\ny\n", 8, true},  // lone LF line ends
        {"30\r\n$\r\n40\r\n$\r\n0,5\r\nx\r\n2\r\ny\r\nmore\r\n", 8, true},
        {"30\r\n$\r\n40\r\n$\r\n0,5\r\nx\r\n2\r\n", 7, false},
        {"30\r\n$\r\nforty\r\n$\r\n0,5\r\nx\r\n2\r\ny\r\n", 8, false},
        {"30\r\n$\r\n40\r\n$\r\n0\r\nx\r\n2\r\ny\r\n", 8, false},
        {"30\r\n$\r\n40\r\n$\r\n0,5,1\r\nx\r\n2\r\ny\r\n", 8, false},
        {"30\r\n$\r\n40\r\n$\r\n0.5,1\r\nx\r\n2\r\ny\r\n", 8, false},
        {"", 0, false},
    };
    for (const Case& test : cases) {
        const LoadedRates loaded = LoadRatesFile(Write(test.bytes), ",");
        EXPECT_EQ(loaded.lines.size(), test.lines) << test.bytes;
        EXPECT_EQ(loaded.rates.has_value(), test.rates) << test.bytes;
    }
    std::filesystem::remove(File());
    const LoadedRates missing = LoadRatesFile(File(), ",");
    EXPECT_TRUE(missing.lines.empty());
    EXPECT_FALSE(missing.rates.has_value());
}

// A file saved under a locale with the other decimal symbol still holds valid rates, and they
// are shown with this locale's symbol, so that "Сохранить" reads them back.
TEST_F(RatesFileTest, RatesReadWithEitherSeparatorAreShownWithTheLocalesOne) {
    for (std::string_view separator : {",", "."}) {
        // Both decimal symbols are mixed in one file: 12.5 and 0,25 must be read under either
        // separator and come back with the one asked for.
        const LoadedRates loaded =
            LoadRatesFile(Write("12.5\r\n$\r\n0,25\r\n\x88\r\n-3.5\r\nx\r\n2\r\n\r\n"), separator);
        const std::string s(separator);
        EXPECT_EQ(loaded.lines, (Lines{"12" + s + "5", "$", "0" + s + "25", "\x88", "-3" + s + "5",
                                       "x", "2", ""}))
            << separator;
        ASSERT_TRUE(loaded.rates.has_value()) << separator;
        EXPECT_EQ(loaded.rates->roublesPerUnit, (std::array<double, 4>{12.5, 0.25, -3.5, 2}));
        std::array<std::string, kCurrencies> shown;
        for (std::size_t n = 0; n < kCurrencies; ++n) {
            // Rates sit at the even indexes 0, 2, 4 and 6, with the signs between them.
            shown[n] = loaded.lines[2 * n];
        }
        EXPECT_TRUE(RatesForSaving(shown, separator).Ok()) << separator;
    }
}

// The rates are read with the locale's separator, so the sample rates the program ships with
// are whole numbers: valid whichever decimal symbol the user's locale has.
TEST(ShippedRatesFile, LoadsWithEitherDecimalSeparator) {
    const std::filesystem::path shipped =
        std::filesystem::path(PLENDRA_SOURCE_DIR) / "data" / std::string(kRatesFileName);
    for (std::string_view separator : {",", "."}) {
        const LoadedRates loaded = LoadRatesFile(shipped, separator);
        // The count is checked as well because a short file is loaded without an error.
        EXPECT_EQ(loaded.lines.size(), kRatesFileLines) << separator;
        EXPECT_TRUE(loaded.rates.has_value()) << separator;
    }
}

}  // namespace
}  // namespace plendra
