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

TEST(HeaderBlock, SoundLines) {
    Lines lines(63, "0");
    lines[header::kSignalSound] = "/home/\xC0\xED\xED\xE0/ring.wav";
    const DatabaseText text(lines);
    EXPECT_EQ(*HeaderSound(text, header::kAlarmSound, "/program"),
              std::filesystem::path("/program/alarm.wav"));
    EXPECT_EQ(*HeaderSound(text, header::kSignalSound, "/program"),
              std::filesystem::path("/home/Анна/ring.wav"));
    EXPECT_FALSE(HeaderSound(text, 63, "/program").ok());
}

TEST(ColourText, EveryNameHasItsValueAndIsWrittenByName) {
    const struct {
        const char* name;
        std::uint32_t value;
    } colours[] = {
        {"clBlack", 0x00000000},
        {"clMaroon", 0x00000080},
        {"clGreen", 0x00008000},
        {"clOlive", 0x00008080},
        {"clNavy", 0x00800000},
        {"clPurple", 0x00800080},
        {"clTeal", 0x00808000},
        {"clGray", 0x00808080},
        {"clSilver", 0x00C0C0C0},
        {"clRed", 0x000000FF},
        {"clLime", 0x0000FF00},
        {"clYellow", 0x0000FFFF},
        {"clBlue", 0x00FF0000},
        {"clFuchsia", 0x00FF00FF},
        {"clAqua", 0x00FFFF00},
        {"clWhite", 0x00FFFFFF},
        {"clMoneyGreen", 0x00C0DCC0},
        {"clSkyBlue", 0x00F0CAA6},
        {"clCream", 0x00F0FBFF},
        {"clMedGray", 0x00A4A0A0},
        {"clScrollBar", 0x80000000},
        {"clBackground", 0x80000001},
        {"clActiveCaption", 0x80000002},
        {"clInactiveCaption", 0x80000003},
        {"clMenu", 0x80000004},
        {"clWindow", 0x80000005},
        {"clWindowFrame", 0x80000006},
        {"clMenuText", 0x80000007},
        {"clWindowText", 0x80000008},
        {"clCaptionText", 0x80000009},
        {"clActiveBorder", 0x8000000A},
        {"clInactiveBorder", 0x8000000B},
        {"clAppWorkSpace", 0x8000000C},
        {"clHighlight", 0x8000000D},
        {"clHighlightText", 0x8000000E},
        {"clBtnFace", 0x8000000F},
        {"clBtnShadow", 0x80000010},
        {"clGrayText", 0x80000011},
        {"clBtnText", 0x80000012},
        {"clInactiveCaptionText", 0x80000013},
        {"clBtnHighlight", 0x80000014},
        {"cl3DDkShadow", 0x80000015},
        {"cl3DLight", 0x80000016},
        {"clInfoText", 0x80000017},
        {"clInfoBk", 0x80000018},
        {"clHotLight", 0x8000001A},
        {"clGradientActiveCaption", 0x8000001B},
        {"clGradientInactiveCaption", 0x8000001C},
        {"clMenuHighlight", 0x8000001D},
        {"clMenuBar", 0x8000001E},
        {"clDefault", 0x20000000},
        {"clNone", 0x1FFFFFFF},
    };
    ASSERT_EQ(std::size(colours), 52u);
    for (const auto& colour : colours) {
        const Result<std::uint32_t> value = ParseColourText(colour.name);
        ASSERT_TRUE(value.ok()) << colour.name;
        EXPECT_EQ(*value, colour.value) << colour.name;
        EXPECT_EQ(ColourText(colour.value), colour.name);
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
