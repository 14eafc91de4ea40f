#include "storage/cp1251_text.h"

#include <gtest/gtest.h>

namespace plendra {
namespace {

TEST(Cp1251Text, FixedTextsGoToTheirBytesAndBack) {
    struct Case {
        std::string_view utf8;
        std::string_view cp1251;
    };
    for (const Case& c : {Case{"Нет", "\xCD\xE5\xF2"}, Case{"Да", "\xC4\xE0"},
                          Case{"1.Высокий", "1.\xC2\xFB\xF1\xEE\xEA\xE8\xE9"},
                          Case{"ёЁ№ «»", "\xB8\xA8\xB9\x20\xAB\xBB"}, Case{"plain", "plain"}}) {
        EXPECT_EQ(Cp1251FromUtf8(c.utf8), c.cp1251) << c.utf8;
        EXPECT_EQ(Cp1251ToUtf8(c.cp1251), c.utf8) << c.utf8;
        const Cp1251Conversion strict = ConvertUtf8ToCp1251(c.utf8);
        EXPECT_EQ(strict.bytes, c.cp1251) << c.utf8;
        EXPECT_FALSE(strict.malformedAt) << c.utf8;
        EXPECT_TRUE(strict.lost.empty()) << c.utf8;
    }
}

TEST(Cp1251Text, CharactersWithoutAByteBecomeQuestionMarks) {
    EXPECT_EQ(Cp1251FromUtf8("a\xE4\xB8\xAD"
                             "b"),
              "a?b");                                    // a CJK character
    EXPECT_EQ(Cp1251FromUtf8("\xF0\x9F\x98\x80"), "?");  // an emoji
    EXPECT_EQ(Cp1251FromUtf8("\xEF\xBF\xBD"), "?");      // the replacement character
    EXPECT_EQ(Cp1251FromUtf8("cut\xD0"), "cut?");        // a sequence cut short
    const Cp1251Conversion strict = ConvertUtf8ToCp1251("a日b日\xF0\x9F\x98\x80");
    EXPECT_EQ(strict.bytes, "a?b??");
    EXPECT_EQ(strict.lost, "日\xF0\x9F\x98\x80");
}

// RFC 3629: what is no UTF-8 is refused where it starts, and the loose form of the program's
// fixed texts puts one "?" for each ill-formed piece instead of guessing a character.
TEST(Cp1251Text, IllFormedUtf8IsNeverDecoded) {
    const struct {
        std::string_view what;
        std::string_view utf8;
        std::size_t at;
        std::string_view loose;
    } cases[] = {
        {"a lead byte followed by no continuation byte", "x\xE0\x40\x4Ay", 1, "x?@Jy"},
        {"an overlong line feed", "x\xE0\x80\x8Ay", 1, "x???y"},
        {"an overlong two-byte form", "\xC0\x8A", 0, "??"},
        {"an overlong four-byte form", "\xF0\x80\x80\x8A", 0, "????"},
        {"a surrogate", "a\xED\xA0\x80", 1, "a???"},
        {"a code point past U+10FFFF", "\xF4\x90\x80\x80", 0, "????"},
        {"a lead byte that starts nothing", "ok\xF8\x88\x80\x80\x80", 2, "ok?????"},
        {"a stray continuation byte", "\x80z", 0, "?z"},
        {"a sequence cut short by the end", "Д\xD0", 2, "\xC4?"},
        {"a second byte out of its range after a good start", "\xE2\x82\x28", 0, "?("},
    };
    for (const auto& c : cases) {
        const Cp1251Conversion strict = ConvertUtf8ToCp1251(c.utf8);
        EXPECT_EQ(strict.malformedAt, std::optional<std::size_t>(c.at)) << c.what;
        EXPECT_EQ(Cp1251FromUtf8(c.utf8), c.loose) << c.what;
    }
    // The highest code point, the last before the surrogates and the first after them are
    // well-formed, and Windows-1251 has no byte for them.
    for (const std::string_view edge : {"\xF4\x8F\xBF\xBF", "\xED\x9F\xBF", "\xEE\x80\x80"}) {
        const Cp1251Conversion strict = ConvertUtf8ToCp1251(edge);
        EXPECT_FALSE(strict.malformedAt) << edge;
        EXPECT_EQ(strict.lost, edge);
    }
}

}  // namespace
}  // namespace plendra
