#include "storage/structure_check.h"

#include <gtest/gtest.h>

namespace plendra {
namespace {

Lines SoundLines() {
    Lines lines(63, "h");
    lines.insert(lines.end(), {"<groups>", "</groups>", "<categories>", "</categories>", "<places>",
                               "</places>", "<note>", "10", "1", "title", "body", "</note>",
                               "<link>", "11", "a", "b", "c", "d", "</link>"});
    return lines;
}

TEST(StructureCheck, SoundTextCountsItsRecords) {
    const StructureReport report = CheckStructure(DatabaseText(SoundLines()));
    EXPECT_TRUE(report.problems.empty());
    EXPECT_EQ(report.recordCounts, (std::array<std::size_t, 5>{0, 1, 0, 1, 0}));
}

TEST(StructureCheck, EachFaultIsReportedAtItsLine) {
    const struct {
        std::string_view what;
        std::size_t line;
        std::size_t length;
        Lines replacement;
        std::size_t problemLine;
        std::string_view words;
    } cases[] = {
        {"record number not a number", 70, 1, {"x"}, 70, "положительным"},
        {"record number zero", 76, 1, {"0"}, 76, "положительным"},
        {"record number used twice", 76, 1, {"10"}, 76, "уже занят"},
        {"note count not a number", 71, 1, {"one"}, 71, "число строк"},
        {"closing tag missing at its offset", 71, 1, {"2"}, 75, "</note>"},
        {"block past the end", 76, 6, {"11", "a"}, 75, "конец"},
        {"a note body line equal to a tag line", 72, 1, {"<link>"}, 72, "<link>"},
        {"list repeated", 82, 0, {"<places>", "</places>"}, 82, "повторяется"},
        {"list missing", 63, 2, {}, 79, "<groups>"},
        {"list not closed", 67, 2, {"<places>"}, 67, "не закрыт"},
    };
    for (const auto& c : cases) {
        Lines lines = SoundLines();
        lines.erase(lines.begin() + std::ptrdiff_t(c.line),
                    lines.begin() + std::ptrdiff_t(c.line + c.length));
        lines.insert(lines.begin() + std::ptrdiff_t(c.line), c.replacement.begin(),
                     c.replacement.end());
        const StructureReport report = CheckStructure(DatabaseText(lines));
        ASSERT_FALSE(report.problems.empty()) << c.what;
        const StructureProblem& problem = report.problems.front();
        EXPECT_EQ(problem.line, c.problemLine) << c.what;
        EXPECT_NE(problem.message.find(c.words), std::string::npos)
            << c.what << ": " << problem.message;
    }
}

TEST(StructureCheck, AListEntryEqualToAnOpeningTagIsReported) {
    Lines lines = SoundLines();
    lines.insert(lines.begin() + 64, "<note>");
    const StructureReport report = CheckStructure(DatabaseText(lines));
    ASSERT_FALSE(report.problems.empty());
    EXPECT_EQ(report.problems.front().line, 64u);
}

// What a change wrote, with its blocks: the faults the whole check finds there, and nothing of
// the rest of the text. Lines from 63: <groups> </groups> <categories> </categories> <places>
// </places>, a note (69-74: number 10, one body line) and a link (75-81: number 11).
TEST(StructureCheck, AroundTheLinesWrittenOnlyTheirBlocksAreChecked) {
    Lines broken = SoundLines();
    broken.insert(broken.end(), {"<link>", "12", "a", "b", "c", "d", "not closed"});
    const DatabaseText brokenElsewhere(broken);
    EXPECT_FALSE(CheckStructure(brokenElsewhere).problems.empty());
    for (const std::size_t line : {63u, 64u, 70u, 72u, 77u, 81u}) {
        EXPECT_TRUE(CheckStructureAround(brokenElsewhere, {line}).problems.empty()) << line;
    }
    EXPECT_FALSE(CheckStructureAround(brokenElsewhere, {84}).problems.empty());

    const struct {
        std::string_view what;
        std::size_t at;
        Lines inserted;
        std::vector<std::size_t> written;
        std::string_view words;
    } cases[] = {
        {"a body line split in the middle of a note", 73, {"<link>", "55"}, {73, 74}, "</note>"},
        {"a line added inside a link", 78, {"extra"}, {78}, "</link>"},
        {"a list entry equal to an opening tag", 64, {"<todo>"}, {64}, "<todo>"},
        {"a list repeated", 69, {"<places>", "</places>"}, {69, 70}, "повторяется"},
        {"a record number in use",
         82,
         {"<link>", "10", "a", "b", "c", "d", "</link>"},
         {82, 83, 84, 85, 86, 87, 88},
         "уже занят"},
    };
    for (const auto& c : cases) {
        Lines lines = SoundLines();
        lines.insert(lines.begin() + std::ptrdiff_t(c.at), c.inserted.begin(), c.inserted.end());
        const DatabaseText text(lines);
        const StructureReport report = CheckStructureAround(text, c.written);
        ASSERT_FALSE(report.problems.empty()) << c.what;
        EXPECT_NE(report.problems.front().message.find(c.words), std::string::npos)
            << c.what << ": " << report.problems.front().message;
        EXPECT_FALSE(CheckStructure(text).problems.empty()) << c.what;
    }
    // A sound block appended, and a line between blocks that opens none, are sound.
    Lines appended = SoundLines();
    appended.insert(appended.end(), {"stray", "<link>", "12", "a", "b", "c", "d", "</link>"});
    EXPECT_TRUE(CheckStructureAround(DatabaseText(appended), {82, 83, 84, 85, 86, 87, 88, 89})
                    .problems.empty());
}

TEST(StructureCheck, NoProblemIsReportedPastTheLastLine) {
    for (const std::string_view tag : {"<note>", "<link>", "<contact>"}) {
        Lines lines = SoundLines();
        lines.emplace_back(tag);
        const StructureReport report = CheckStructure(DatabaseText(lines));
        ASSERT_FALSE(report.problems.empty()) << tag;
        for (const StructureProblem& problem : report.problems) {
            EXPECT_LT(problem.line, lines.size()) << tag << ": " << problem.message;
        }
    }
    EXPECT_EQ(CheckStructure(DatabaseText()).problems.front().line, 0U);
}

TEST(StructureCheck, ShortTextIsReported) {
    const StructureReport report = CheckStructure(DatabaseText(Lines(10, "h")));
    ASSERT_FALSE(report.problems.empty());
    EXPECT_NE(report.problems.front().message.find("63"), std::string::npos);
}

}  // namespace
}  // namespace plendra
