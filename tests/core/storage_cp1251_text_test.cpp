/*
 * Converts fixed texts between UTF-8 and code page 1251 in both directions, and checks that a
 * character the code page lacks, or a sequence cut short, becomes one question mark.
 */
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
    }
}

TEST(Cp1251Text, CharactersWithoutAByteBecomeQuestionMarks) {
    // The literal is split because a hex escape takes in every hex digit after it, and b is one.
    EXPECT_EQ(Cp1251FromUtf8("a\xE4\xB8\xAD"
                             "b"),
              "a?b");                                    // a CJK character
    EXPECT_EQ(Cp1251FromUtf8("\xF0\x9F\x98\x80"), "?");  // an emoji
    EXPECT_EQ(Cp1251FromUtf8("\xEF\xBF\xBD"), "?");      // the replacement character
    EXPECT_EQ(Cp1251FromUtf8("cut\xD0"), "cut?");        // a sequence cut short
}

}  // namespace
}  // namespace plendra
