#include "storage/blocks.h"

#include <gtest/gtest.h>

namespace plendra {
namespace {

TEST(TagLines, OpeningTagsOfRecordsAndListsAreRecognisedExactly) {
    for (std::string_view tag : {"<contact>", "<note>", "<calendar>", "<link>", "<todo>",
                                 "<groups>", "<categories>", "<places>"}) {
        ASSERT_TRUE(MatchingTagLine(tag).has_value()) << tag;
        EXPECT_EQ(*MatchingTagLine(tag), tag);
    }
    for (std::string_view text : {"<Note>", " <note>", "<note> ", "note", ""}) {
        EXPECT_FALSE(MatchingTagLine(text).has_value()) << text;
    }
}

}  // namespace
}  // namespace plendra
