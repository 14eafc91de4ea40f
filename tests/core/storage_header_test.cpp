#include "storage/header_block.h"
#include "storage/integer_text.h"

#include <gtest/gtest.h>

#include <climits>

namespace plendra {
namespace {

TEST(IntegerText, PlainConversion) {
    const struct {
        std::string_view text;
        std::optional<long long> value;
    } cases[] = {
        {"0", 0},
        {"42", 42},
        {"-7", -7},
        {"+7", 7},
        {"  5", 5},
        {"007", 7},
        {"$FF", 255},
        {"$ff", 255},
        {"-$10", -16},
        {"0x1A", 26},
        {"9223372036854775807", LLONG_MAX},
        {"-9223372036854775808", LLONG_MIN},
        {"9223372036854775808", std::nullopt},
        {"", std::nullopt},
        {" ", std::nullopt},
        {"-", std::nullopt},
        {"$", std::nullopt},
        {"5 ", std::nullopt},
        {"1.5", std::nullopt},
        {"12a", std::nullopt},
        {"$G", std::nullopt},
        {"nor", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TryParseInteger(c.text), c.value) << c.text;
    }
}

TEST(IntegerText, ConversionErrorQuotesTheText) {
    const Result<long long> value = ParseInteger("\xE0\xE1\xE2");
    ASSERT_FALSE(value.ok());
    EXPECT_EQ(value.error().message, "\"абв\" не является целым числом.");
}

TEST(HeaderBlock, TypedLinesAndFlags) {
    Lines lines(63, "0");
    lines[header::kContactsWidths + 2] = std::string("200");
    lines[header::kContactsText] = std::string("clwindowtext");
    lines[header::kContactsGrid] = std::string("x");
    const DatabaseText text(lines);
    EXPECT_EQ(*HeaderInteger(text, 6), 200);
    EXPECT_EQ(*HeaderColour(text, 7), 0x80000008u);
    EXPECT_EQ(HeaderInteger(text, 9).error().message, "\"x\" не является целым числом.");
    EXPECT_FALSE(HeaderInteger(text, 63).ok());
    EXPECT_EQ(header::AlarmText(3), 56u);
    EXPECT_EQ(header::AlarmBackground(3), 57u);

    EXPECT_EQ(FlagValue(1), true);
    EXPECT_EQ(FlagValue(0), false);
    EXPECT_EQ(FlagValue(2), std::nullopt);
    EXPECT_EQ(FlagValue(-1), std::nullopt);
}

TEST(ColourText, EveryNameReadsAndWritesBackAsItself) {
    const char* const names[] = {
        "clBlack",
        "clMaroon",
        "clGreen",
        "clOlive",
        "clNavy",
        "clPurple",
        "clTeal",
        "clGray",
        "clSilver",
        "clRed",
        "clLime",
        "clYellow",
        "clBlue",
        "clFuchsia",
        "clAqua",
        "clWhite",
        "clMoneyGreen",
        "clSkyBlue",
        "clCream",
        "clMedGray",
        "clScrollBar",
        "clBackground",
        "clActiveCaption",
        "clInactiveCaption",
        "clMenu",
        "clWindow",
        "clWindowFrame",
        "clMenuText",
        "clWindowText",
        "clCaptionText",
        "clActiveBorder",
        "clInactiveBorder",
        "clAppWorkSpace",
        "clHighlight",
        "clHighlightText",
        "clBtnFace",
        "clBtnShadow",
        "clGrayText",
        "clBtnText",
        "clInactiveCaptionText",
        "clBtnHighlight",
        "cl3DDkShadow",
        "cl3DLight",
        "clInfoText",
        "clInfoBk",
        "clHotLight",
        "clGradientActiveCaption",
        "clGradientInactiveCaption",
        "clMenuHighlight",
        "clMenuBar",
        "clDefault",
        "clNone",
    };
    ASSERT_EQ(std::size(names), 52u);
    for (const char* name : names) {
        const Result<std::uint32_t> value = ParseColourText(name);
        ASSERT_TRUE(value.ok()) << name;
        EXPECT_EQ(ColourText(*value), name);
    }
}

TEST(ColourText, ValuesNamesAndNumbers) {
    const struct {
        std::string_view text;
        std::uint32_t value;
        std::string_view written;
    } cases[] = {
        {"clWindow", 0x80000005, "clWindow"},   {"CLWINDOW", 0x80000005, "clWindow"},
        {"clskyblue", 0x00F0CAA6, "clSkyBlue"}, {"clHotLight", 0x8000001A, "clHotLight"},
        {"$00123456", 0x00123456, "$00123456"}, {"$00abcdef", 0x00ABCDEF, "$00ABCDEF"},
        {"$80000005", 0x80000005, "clWindow"},  {"$80000019", 0x80000019, "$80000019"},
        {"16777215", 0x00FFFFFF, "clWhite"},    {"-2147483643", 0x80000005, "clWindow"},
        {"255", 0x000000FF, "clRed"},
    };
    for (const auto& c : cases) {
        const Result<std::uint32_t> value = ParseColourText(c.text);
        ASSERT_TRUE(value.ok()) << c.text;
        EXPECT_EQ(*value, c.value) << c.text;
        EXPECT_EQ(ColourText(*value), c.written) << c.text;
    }
    for (std::string_view bad : {"", "clNope", "$100000000", "-2147483649", "window"}) {
        const Result<std::uint32_t> value = ParseColourText(bad);
        ASSERT_FALSE(value.ok()) << bad;
        EXPECT_EQ(value.error().message,
                  std::string(1, '"').append(bad) + "\" не является цветом.");
    }
}

TEST(ColourText, SystemColours) {
    EXPECT_TRUE(IsSystemColour(0x80000005));
    EXPECT_EQ(SystemColourIndex(0x80000005), 5);
    EXPECT_EQ(SystemColourIndex(0x8000001E), 30);
    EXPECT_FALSE(IsSystemColour(0x00FFFFFF));
    EXPECT_EQ(SystemColourIndex(0x00FFFFFF), -1);
    EXPECT_FALSE(IsSystemColour(0x20000000));
}

}  // namespace
}  // namespace plendra
