/*
 * Reads typed values out of single lines of a database text: integers, colours, sound paths and
 * flags. The readers that take a line number fetch it through one bounds-checked helper, so a
 * short text gives a Failure instead of an exception, and then hand the bytes to a parser. Colours
 * go both ways through one name table, which is searched from the top when parsing and when
 * writing. Nothing here changes the text or keeps state between calls.
 */
#include "storage/header_block.h"

#include "storage/cp1251_text.h"
#include "storage/integer_text.h"

#include <array>
#include <cstdio>

namespace plendra {
namespace {

struct NamedColour {
    std::string_view name;
    std::uint32_t value;
};

constexpr std::uint32_t System(std::uint32_t n) {
    return kSystemColourBase + n;
}

// The size must match the number of entries: spare elements would have empty names, and an empty
// text would then parse as colour 0. System(25) has no entry, so ColourText writes that value in
// hex.
constexpr std::array<NamedColour, 52> kNamedColours = {{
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
    {"clScrollBar", System(0)},
    {"clBackground", System(1)},
    {"clActiveCaption", System(2)},
    {"clInactiveCaption", System(3)},
    {"clMenu", System(4)},
    {"clWindow", System(5)},
    {"clWindowFrame", System(6)},
    {"clMenuText", System(7)},
    {"clWindowText", System(8)},
    {"clCaptionText", System(9)},
    {"clActiveBorder", System(10)},
    {"clInactiveBorder", System(11)},
    {"clAppWorkSpace", System(12)},
    {"clHighlight", System(13)},
    {"clHighlightText", System(14)},
    {"clBtnFace", System(15)},
    {"clBtnShadow", System(16)},
    {"clGrayText", System(17)},
    {"clBtnText", System(18)},
    {"clInactiveCaptionText", System(19)},
    {"clBtnHighlight", System(20)},
    {"cl3DDkShadow", System(21)},
    {"cl3DLight", System(22)},
    {"clInfoText", System(23)},
    {"clInfoBk", System(24)},
    {"clHotLight", System(26)},
    {"clGradientActiveCaption", System(27)},
    {"clGradientInactiveCaption", System(28)},
    {"clMenuHighlight", System(29)},
    {"clMenuBar", System(30)},
    {"clDefault", 0x20000000},
    {"clNone", 0x1FFFFFFF},
}};

// Folds only A to Z, whatever the locale, so Windows-1251 letters above ASCII must match byte for
// byte.
bool EqualIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (lower(a[i]) != lower(b[i])) {
            return false;
        }
    }
    return true;
}

// The size is checked first because Line throws std::out_of_range past the end. The view returned
// points into the text's own bytes, so use it before the text is cleared, reassigned or packed.
Result<std::string_view> HeaderLine(const DatabaseText& text, std::size_t line) {
    if (line >= text.Size()) {
        return Failure(std::string("В базе данных нет строки ").append(std::to_string(line)) + ".");
    }
    return std::string_view(text.Line(line));
}

}  // namespace

Result<long long> HeaderInteger(const DatabaseText& text, std::size_t line) {
    const Result<std::string_view> stored = HeaderLine(text, line);
    if (!stored) {
        return stored.Error();
    }
    return ParseInteger(*stored);
}

Result<std::uint32_t> HeaderColour(const DatabaseText& text, std::size_t line) {
    const Result<std::string_view> stored = HeaderLine(text, line);
    if (!stored) {
        return stored.Error();
    }
    return ParseColourText(*stored);
}

Result<std::filesystem::path> HeaderSound(const DatabaseText& text, std::size_t line,
                                          const std::filesystem::path& currentDirectory) {
    const Result<std::string_view> stored = HeaderLine(text, line);
    if (!stored) {
        return stored.Error();
    }
    // Only the exact text "0" selects alarm.wav in currentDirectory; any other line, "00"
    // included, is converted as a path and currentDirectory is not used.
    if (*stored == "0") {
        return currentDirectory / "alarm.wav";
    }
    return PathFromCp1251(*stored);
}

// Values other than 0 and 1, such as 2 or -1, give nullopt, so the caller decides what they mean.
std::optional<bool> FlagValue(long long value) {
    if (value == 0 || value == 1) {
        return value == 1;
    }
    return std::nullopt;
}

bool IsSystemColour(std::uint32_t colour) {
    return (colour & 0xFF000000u) == kSystemColourBase;
}

int SystemColourIndex(std::uint32_t colour) {
    // -1 cannot clash with an index, which is at most 0xFFFFFF.
    return IsSystemColour(colour) ? int(colour & 0x00FFFFFFu) : -1;
}

Result<std::uint32_t> ParseColourText(std::string_view text) {
    for (const NamedColour& named : kNamedColours) {
        if (EqualIgnoringAsciiCase(text, named.name)) {
            return named.value;
        }
    }
    // A colour is a 32-bit value, whether written as a signed or an unsigned number.
    const std::optional<long long> value = TryParseInteger(text);
    // The LL suffix keeps the lower bound negative; a plain 0x80000000 is unsigned and would stay
    // positive when negated.
    if (!value || *value < -0x80000000LL || *value > 0xFFFFFFFFLL) {
        std::string message(1, '"');
        message += Cp1251ToUtf8(text);
        message += "\" не является цветом.";
        return Failure(std::move(message));
    }
    // Conversion wraps modulo 2^32, so -16777201 and 4278190095 both give 0xFF00000F.
    return std::uint32_t(*value);
}

std::string ColourText(std::uint32_t colour) {
    for (const NamedColour& named : kNamedColours) {
        if (named.value == colour) {
            return std::string(named.name);
        }
    }
    // Room for "$", eight digits and the closing null; 0x00123456 becomes "$00123456".
    char hex[10];
    std::snprintf(hex, sizeof hex, "$%08X", unsigned(colour));
    return hex;
}

}  // namespace plendra
