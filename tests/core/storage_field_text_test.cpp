/*
 * Checks how UTF-8 text becomes a one-line database field in Windows-1251 bytes, and how refusals
 * are worded. FieldLineFromUtf8 converts and checks one text, CheckFieldLine applies the line
 * rules to bytes already in Windows-1251, and FieldLinesFromUtf8 handles the texts of a record
 * together. ImportRefusal then puts the file and record in front of such an error. The messages
 * are compared in full, so a change of wording has to be made here as well.
 */
#include "storage/field_text.h"

#include "storage/cp1251_text.h"

#include <gtest/gtest.h>

namespace plendra {
namespace {

// Opening and closing lines of the eight sections. A field equal to one of them could not be told
// from the file's own structure.
constexpr std::string_view kTagLines[] = {"<contact>",    "</contact>",    "<note>",   "</note>",
                                          "<calendar>",   "</calendar>",   "<link>",   "</link>",
                                          "<todo>",       "</todo>",       "<groups>", "</groups>",
                                          "<categories>", "</categories>", "<places>", "</places>"};

TEST(FieldText, ALineHoldsAnythingButALineBreakOrATagLine) {
    // Only an exact match with a tag line is refused: a space at either end, other letter case or
    // a missing bracket makes it ordinary text. Tabs and control bytes pass too.
    for (const std::string_view utf8 :
         {"", " <contact>", "<contact> ", "<CONTACT>", "<contact", "Заметка, ёЁ №5", "a\tb\x01"}) {
        const Result<std::string> line = FieldLineFromUtf8(utf8);
        ASSERT_TRUE(line.Ok()) << utf8 << ": " << line.Error().message;
        EXPECT_EQ(*line, Cp1251FromUtf8(utf8));
    }
    for (const std::string_view tag : kTagLines) {
        const Result<std::string> line = FieldLineFromUtf8(tag, "Заметка");
        ASSERT_FALSE(line.Ok()) << tag;
        EXPECT_EQ(line.Error().kind, ErrorKind::Refusal);
        EXPECT_EQ(
            line.Error().message,
            "Поле \"Заметка\" не может совпадать со служебной строкой " + std::string(tag) + ".");
        EXPECT_FALSE(CheckFieldLine(tag).Ok()) << tag;
    }
}

TEST(FieldText, RefusalsNameTheFieldWhenItIsGiven) {
    // Each text is tried without and with a field name. In the third, 日 occurs twice but is listed
    // once, and и is left out because Windows-1251 has it. In the fourth, 0xE0 must be followed by
    // a continuation byte and 0x40 is not one.
    const struct {
        std::string_view utf8;
        std::string_view unnamed;
        std::string_view named;
    } cases[] = {
        {"a\nb", "Поле не может содержать перевод строки.",
         "Поле \"Адрес\" не может содержать перевод строки."},
        {"a\rb", "Поле не может содержать перевод строки.",
         "Поле \"Адрес\" не может содержать перевод строки."},
        {"日本 и 日", "Текст содержит символы, которые нельзя сохранить: 日本.",
         "Поле \"Адрес\" содержит символы, которые нельзя сохранить: 日本."},
        {"hello\xE0\x40\x4A<link>", "Текст содержит неверную последовательность байтов UTF-8.",
         "Поле \"Адрес\" содержит неверную последовательность байтов UTF-8."},
        {"</groups>", "Поле не может совпадать со служебной строкой </groups>.",
         "Поле \"Адрес\" не может совпадать со служебной строкой </groups>."},
    };
    for (const auto& c : cases) {
        const Result<std::string> unnamed = FieldLineFromUtf8(c.utf8);
        ASSERT_FALSE(unnamed.Ok()) << c.utf8;
        EXPECT_EQ(unnamed.Error().message, c.unnamed);
        const Result<std::string> named = FieldLineFromUtf8(c.utf8, "Адрес");
        ASSERT_FALSE(named.Ok()) << c.utf8;
        EXPECT_EQ(named.Error().message, c.named);
    }
}

TEST(FieldText, WindowsBytesOfTheEarlierReleasesPassTheSameLineRules) {
    // 0x98 has no character in Windows-1251 but is accepted: this check looks at line breaks and
    // tag lines, not at characters.
    EXPECT_TRUE(CheckFieldLine("\xC8\xE2\xE0\xED\x98").Ok());
    EXPECT_EQ(CheckFieldLine("a\rb", "Заметка").Error().message,
              "Поле \"Заметка\" не может содержать перевод строки.");
    EXPECT_EQ(CheckFieldLine("<todo>", "Заметка").Error().message,
              "Поле \"Заметка\" не может совпадать со служебной строкой <todo>.");
}

TEST(FieldText, TheTextsOfARecordNameEveryCharacterThatCannotBeStoredOnce) {
    // Characters are gathered across both texts in order of first appearance, so the second ✓ adds
    // nothing.
    EXPECT_EQ(FieldLinesFromUtf8({"заголовок ✓", "中文 и ✓"}).Error().message,
              "Текст содержит символы, которые нельзя сохранить: ✓中文.");
    // The other rules are met text by text, in order, once every character can be stored.
    EXPECT_EQ(FieldLinesFromUtf8({"a", "<note>", "b\nc"}).Error().message,
              "Поле не может совпадать со служебной строкой <note>.");
    const Result<Lines> lines = FieldLinesFromUtf8({"Иван", "", "№"});
    ASSERT_TRUE(lines.Ok());
    // An empty text stays as an empty line, so the fields after it keep their positions.
    EXPECT_EQ(*lines, (Lines{"\xC8\xE2\xE0\xED", "", "\xB9"}));
}

TEST(FieldText, AnImportRefusalNamesTheFileAndTheRecordFirst) {
    const Error refused = ImportRefusal(Refusal("Поле \"Имя\" не может содержать перевод строки."),
                                        "/tmp/a.vcf", "контакт 3");
    EXPECT_EQ(refused.kind, ErrorKind::Refusal);
    EXPECT_EQ(refused.message,
              "Не удалось импортировать файл /tmp/a.vcf (контакт 3). Поле \"Имя\" не может "
              "содержать перевод строки.");
    // Without a record the brackets are left out, and the message of a Failure is carried over
    // just like that of a Refusal.
    EXPECT_EQ(ImportRefusal(Failure("x."), "b.tpp").message,
              "Не удалось импортировать файл b.tpp. x.");
}

}  // namespace
}  // namespace plendra
