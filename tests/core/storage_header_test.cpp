/*
 * Pins how the byte lines of a database header turn into integers, flags, colours and sound paths.
 * Stored text is Windows-1251, while error messages and paths come out as UTF-8. The integer and
 * colour conversions are tested directly, and the header readers are tested through a DatabaseText
 * of 63 lines in which a few lines are set. Colours are checked in both directions, from text to a
 * 32-bit value and from that value back to its one written form.
 */
#include "storage/header_block.h"
#include "storage/integer_text.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>

namespace plendra {
namespace {

// Leading spaces, a sign and leading zeros are accepted, and a dollar or 0x prefix makes the
// digits hexadecimal. The sign stands before the prefix, so "-$10" is -(1 * 16) = -16. Trailing
// characters, even a space, spoil the number. Both ends of long long convert, and one past the
// upper end gives no value instead of wrapping round.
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
    // These bytes are the letters абв in Windows-1251; quoting them unconverted would leave
    // invalid UTF-8 in the message.
    const Result<long long> value = ParseInteger("\xE0\xE1\xE2");
    ASSERT_FALSE(value.Ok());
    EXPECT_EQ(value.Error().message, "\"абв\" не является целым числом.");
}

TEST(HeaderBlock, TypedLinesAndFlags) {
    // Only three lines are changed, and the reads below reach them by plain index: 6, 7 and 9.
    // That ties the named constants to their places in the stored block, so moving a constant
    // fails here.
    Lines lines(63, "0");
    lines[header::kContactsWidths + 2] = std::string("200");
    lines[header::kContactsText] = std::string("clwindowtext");
    lines[header::kContactsGrid] = std::string("x");
    const DatabaseText text(lines);
    EXPECT_EQ(*HeaderInteger(text, 6), 200);
    EXPECT_EQ(*HeaderColour(text, 7), 0x80000008u);
    EXPECT_EQ(HeaderInteger(text, 9).Error().message, "\"x\" не является целым числом.");
    // The block's lines are 0 to 62, so 63 is the first index that must give an error.
    EXPECT_FALSE(HeaderInteger(text, 63).Ok());
    EXPECT_EQ(header::AlarmText(3), 56u);
    EXPECT_EQ(header::AlarmBackground(3), 57u);

    // A number other than 0 and 1 is neither true nor false, which leaves the caller to decide
    // what an odd flag means.
    EXPECT_EQ(FlagValue(1), true);
    EXPECT_EQ(FlagValue(0), false);
    EXPECT_EQ(FlagValue(2), std::nullopt);
    EXPECT_EQ(FlagValue(-1), std::nullopt);
}

TEST(HeaderBlock, SoundLines) {
    Lines lines(63, "0");
    // The folder name is stored in Windows-1251 and must come back as the UTF-8 name Анна. The
    // alarm line keeps its "0", which selects alarm.wav in the folder passed in.
    lines[header::kSignalSound] = "/home/\xC0\xED\xED\xE0/ring.wav";
    const DatabaseText text(lines);
    EXPECT_EQ(*HeaderSound(text, header::kAlarmSound, "/program"),
              std::filesystem::path("/program/alarm.wav"));
    EXPECT_EQ(*HeaderSound(text, header::kSignalSound, "/program"),
              std::filesystem::path("/home/Анна/ring.wav"));
    EXPECT_FALSE(HeaderSound(text, 63, "/program").Ok());
}

// Reads name and checks its value; the name must also be how the value is written.
void ExpectNamedColour(const char* name, std::uint32_t value) {
    // The assertion leaves only this helper, so a name that can't be read skips the two checks
    // below and the calling loop goes on with the next name.
    const Result<std::uint32_t> read = ParseColourText(name);
    ASSERT_TRUE(read.Ok()) << name;
    EXPECT_EQ(*read, value) << name;
    EXPECT_EQ(ColourText(value), name);
}

TEST(ColourText, EveryNameHasItsValueAndIsWrittenByName) {
    // Plain colours by red, green and blue: stored with red in the lowest byte.
    const struct {
        const char* name;
        std::array<std::uint32_t, 3> rgb;
    } plain[] = {
        {"clBlack", {0, 0, 0}},
        {"clMaroon", {128, 0, 0}},
        {"clGreen", {0, 128, 0}},
        {"clOlive", {128, 128, 0}},
        {"clNavy", {0, 0, 128}},
        {"clPurple", {128, 0, 128}},
        {"clTeal", {0, 128, 128}},
        {"clGray", {128, 128, 128}},
        {"clSilver", {192, 192, 192}},
        {"clRed", {255, 0, 0}},
        {"clLime", {0, 255, 0}},
        {"clYellow", {255, 255, 0}},
        {"clBlue", {0, 0, 255}},
        {"clFuchsia", {255, 0, 255}},
        {"clAqua", {0, 255, 255}},
        {"clWhite", {255, 255, 255}},
        {"clMoneyGreen", {192, 220, 192}},
        {"clSkyBlue", {166, 202, 240}},
        {"clCream", {255, 251, 240}},
        {"clMedGray", {160, 160, 164}},
    };
    for (const auto& colour : plain) {
        // Shifts bind tighter than the bitwise or. For clSkyBlue, 166 | 202 << 8 | 240 << 16 is
        // 0x00F0CAA6.
        ExpectNamedColour(colour.name, colour.rgb[0] | colour.rgb[1] << 8 | colour.rgb[2] << 16);
    }
    // System colours by their number in the platform's list.
    const struct {
        const char* name;
        // The numbers jump from 24 to 26: number 25 has no name and is written in hexadecimal, as
        // "$80000019" in the next test shows.
        std::uint32_t n;
    } system[] = {
        {"clScrollBar", 0},
        {"clBackground", 1},
        {"clActiveCaption", 2},
        {"clInactiveCaption", 3},
        {"clMenu", 4},
        {"clWindow", 5},
        {"clWindowFrame", 6},
        {"clMenuText", 7},
        {"clWindowText", 8},
        {"clCaptionText", 9},
        {"clActiveBorder", 10},
        {"clInactiveBorder", 11},
        {"clAppWorkSpace", 12},
        {"clHighlight", 13},
        {"clHighlightText", 14},
        {"clBtnFace", 15},
        {"clBtnShadow", 16},
        {"clGrayText", 17},
        {"clBtnText", 18},
        {"clInactiveCaptionText", 19},
        {"clBtnHighlight", 20},
        {"cl3DDkShadow", 21},
        {"cl3DLight", 22},
        {"clInfoText", 23},
        {"clInfoBk", 24},
        {"clHotLight", 26},
        {"clGradientActiveCaption", 27},
        {"clGradientInactiveCaption", 28},
        {"clMenuHighlight", 29},
        {"clMenuBar", 30},
    };
    for (const auto& colour : system) {
        // The top bit marks a system colour and the low bits hold its number, so 26 gives
        // 0x8000001A.
        ExpectNamedColour(colour.name, 0x80000000u + colour.n);
    }
    ExpectNamedColour("clDefault", 0x20000000u);
    ExpectNamedColour("clNone", 0x1FFFFFFFu);
    // 20 plain and 30 system colours plus the two special ones make 52. A name added to either
    // table has to change this total.
    EXPECT_EQ(std::size(plain) + std::size(system) + 2, 52u);
}

TEST(ColourText, ValuesNamesAndNumbers) {
    // Reading ignores the case of names and takes hexadecimal or decimal numbers; writing prefers
    // the name and otherwise uses eight upper-case digits. A negative number stands for its 32-bit
    // pattern: -2147483643 + 4294967296 = 2147483653, which is 0x80000005.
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
        ASSERT_TRUE(value.Ok()) << c.text;
        EXPECT_EQ(*value, c.value) << c.text;
        EXPECT_EQ(ColourText(*value), c.written) << c.text;
    }
    // The two numbers lie just outside the accepted range: $100000000 needs 33 bits, and
    // -2147483649 is one below the smallest signed 32-bit value.
    for (std::string_view bad : {"", "clNope", "$100000000", "-2147483649", "window"}) {
        const Result<std::uint32_t> value = ParseColourText(bad);
        ASSERT_FALSE(value.Ok()) << bad;
        EXPECT_EQ(value.Error().message,
                  std::string(1, '"').append(bad) + "\" не является цветом.");
    }
}

TEST(ColourText, SystemColours) {
    EXPECT_TRUE(IsSystemColour(0x80000005));
    EXPECT_EQ(SystemColourIndex(0x80000005), 5);
    EXPECT_EQ(SystemColourIndex(0x8000001E), 30);
    EXPECT_FALSE(IsSystemColour(0x00FFFFFF));
    // Index -1 is the answer for a colour that isn't a system one. clDefault, 0x20000000, has a
    // high bit set too but doesn't count as a system colour.
    EXPECT_EQ(SystemColourIndex(0x00FFFFFF), -1);
    EXPECT_FALSE(IsSystemColour(0x20000000));
}

}  // namespace
}  // namespace plendra
