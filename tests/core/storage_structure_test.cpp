/*
 * Checks the line structure of a database text: a header of 63 lines, three lists, then record
 * blocks between tags. CheckStructure reads the whole text and returns record counts and problems,
 * each with a line index from zero. CheckStructureAround looks only at the blocks around given
 * lines, and StructureChecker takes raw bytes in pieces; both are held against CheckStructure.
 * Nearly every text is built from SoundLines by inserting, erasing or replacing lines, so the
 * indexes in the tests depend on its exact layout.
 */
#include "storage/structure_check.h"

#include "storage/line_file.h"

#include <gtest/gtest.h>

namespace plendra {
namespace {

// The header takes indexes 0 to 62, the lists 63 to 68, the note 69 to 74 and the link 75 to 81,
// 82 lines in all. A line added or removed here shifts the numbers expected throughout the tests.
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
    // Place 1 counts notes and place 3 links.
    EXPECT_EQ(report.recordCounts, (std::array<std::size_t, 5>{0, 1, 0, 1, 0}));
}

// Each case takes out length lines at line and puts the replacement there. A note closes at its
// tag plus 4 plus its count: with count 2 that is 69 + 4 + 2 = 75, where the link's tag stands.
// Index 72 is the note's title, so the title may not equal a tag either. A missing list has no
// place of its own and is reported at the last line, 79 of the 80 left.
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
        // Only the first problem is compared, since one fault may bring others after it.
        const StructureProblem& problem = report.problems.front();
        EXPECT_EQ(problem.line, c.problemLine) << c.what;
        EXPECT_NE(problem.message.find(c.words), std::string::npos)
            << c.what << ": " << problem.message;
    }
}

TEST(StructureCheck, AListEntryEqualToAnOpeningTagIsReported) {
    Lines lines = SoundLines();
    // Index 64 lies between <groups> and </groups>, so the tag stands where a list entry belongs.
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

    // The inserted lines shift what follows. With two lines put in at 73, the note's closing tag
    // is still expected at 74, where "55" now stands. One extra line at 78 leaves "d" at 81, where
    // </link> should be. The last case uses number 10, held by the note outside the written lines,
    // so numbers must be compared with the whole text even when only some blocks are checked.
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
        // What the narrow check reports must be a fault for the whole check too.
        EXPECT_FALSE(CheckStructure(text).problems.empty()) << c.what;
    }
    // A sound block appended, and a line between blocks that opens none, are sound.
    Lines appended = SoundLines();
    // "stray" lands at 82 and the link at 83 to 89, all of them given as written.
    appended.insert(appended.end(), {"stray", "<link>", "12", "a", "b", "c", "d", "</link>"});
    EXPECT_TRUE(CheckStructureAround(DatabaseText(appended), {82, 83, 84, 85, 86, 87, 88, 89})
                    .problems.empty());
}

TEST(StructureCheck, NoProblemIsReportedPastTheLastLine) {
    for (const std::string_view tag : {"<note>", "<link>", "<contact>"}) {
        Lines lines = SoundLines();
        // The tag becomes the last line, index 82, so the block it opens has no further line; a
        // problem may still not point beyond 82.
        lines.emplace_back(tag);
        const StructureReport report = CheckStructure(DatabaseText(lines));
        ASSERT_FALSE(report.problems.empty()) << tag;
        for (const StructureProblem& problem : report.problems) {
            EXPECT_LT(problem.line, lines.size()) << tag << ": " << problem.message;
        }
    }
    // An empty text has no line to point at, and its problem is given at 0.
    EXPECT_EQ(CheckStructure(DatabaseText()).problems.front().line, 0U);
}

// A sound text's head (header and lists) followed by body.
Lines AfterTheLists(const Lines& body) {
    Lines lines = SoundLines();
    // 63 header lines and 6 list lines, so the body always starts at index 69.
    lines.resize(69);
    lines.insert(lines.end(), body.begin(), body.end());
    return lines;
}

Lines LinkBlock(std::string number) {
    return {"<link>", std::move(number), "a", "b", "c", "d", "</link>"};
}

// A broken block is passed over by its tag line only, so the blocks inside it are found.
TEST(StructureCheck, ABrokenBlockIsReadAgainFromTheLineAfterItsTag) {
    // The contact has 26 lines, which puts "</wrong>" at 69 + 25 = 94. The link within it is
    // counted, the contact itself is not.
    Lines contact = {"<contact>", "5", "f", "f", "f", "f"};
    const Lines link = LinkBlock("7");
    contact.insert(contact.end(), link.begin(), link.end());
    contact.resize(25, "g");
    contact.emplace_back("</wrong>");
    const StructureReport broken = CheckStructure(DatabaseText(AfterTheLists(contact)));
    ASSERT_EQ(broken.problems.size(), 1U);
    EXPECT_EQ(broken.problems[0].line, 94U);
    EXPECT_EQ(broken.problems[0].message,
              "на месте закрывающей строки </contact> стоит \"</wrong>\"");
    EXPECT_EQ(broken.recordCounts, (std::array<std::size_t, 5>{0, 0, 0, 1, 0}));

    const Lines note = {"<note>", "8", "999", "title", "<todo>", "9",       "p",
                        "c",      "1", "1",   "2030",  "0",      "</todo>", "body"};
    const StructureReport past = CheckStructure(DatabaseText(AfterTheLists(note)));
    ASSERT_EQ(past.problems.size(), 1U);
    EXPECT_EQ(past.problems[0].line, 69U);
    EXPECT_EQ(past.problems[0].message, "запись <note> выходит за конец базы данных");
    EXPECT_EQ(past.recordCounts, (std::array<std::size_t, 5>{0, 0, 0, 0, 1}));
}

TEST(StructureCheck, ANumberUsedTwiceIsFoundWhateverTheOrder) {
    Lines body;
    // The blocks start at 69, 76, 83 and 90. A repeated number is reported at its own line, 83 + 1
    // = 84, while the message names the opening line of the block that had the number first, here
    // 69.
    for (const char* number : {"5", "3", "5", "3"}) {
        const Lines link = LinkBlock(number);
        body.insert(body.end(), link.begin(), link.end());
    }
    const StructureReport report = CheckStructure(DatabaseText(AfterTheLists(body)));
    ASSERT_EQ(report.problems.size(), 2U);
    EXPECT_EQ(report.problems[0].line, 84U);
    EXPECT_EQ(report.problems[0].message, "номер записи 5 уже занят записью в строке 69");
    EXPECT_EQ(report.problems[1].line, 91U);
    EXPECT_EQ(report.problems[1].message, "номер записи 3 уже занят записью в строке 76");
}

// Order counts: the same problems in another order make the reports differ. The sizes are compared
// first, so the loop stays within both lists.
bool SameReports(const StructureReport& a, const StructureReport& b) {
    if (a.recordCounts != b.recordCounts || a.problems.size() != b.problems.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.problems.size(); ++i) {
        if (a.problems[i].line != b.problems[i].line ||
            a.problems[i].message != b.problems[i].message) {
            return false;
        }
    }
    return true;
}

// The decoded bytes checked as they come, cut anywhere, give the report of the whole text:
// sound and broken texts, every kind of line end, long runs of lines no tag starts.
TEST(StructureChecker, BytesInPiecesGiveTheReportOfTheWholeText) {
    Lines longNote = {"<note>", "12", "40", "title"};
    for (int i = 0; i < 40; ++i) {
        longNote.push_back("a body line of a note, long enough to fill a block " +
                           std::to_string(i));
    }
    longNote.emplace_back("</note>");
    Lines cutShort = longNote;
    // Leaves 30 of 45 lines, so the note ends in the middle of its body and runs past the end of
    // the text.
    cutShort.resize(30);
    const Lines texts[] = {SoundLines(), AfterTheLists(longNote), AfterTheLists(LinkBlock("x")),
                           AfterTheLists(cutShort), Lines{"<link>", "1"}};
    for (const Lines& lines : texts) {
        for (const char* lineEnd : {"\r\n", "\n", "\r"}) {
            std::string bytes;
            for (const std::string& line : lines) {
                bytes += line + lineEnd;
            }
            const StructureReport whole = CheckStructure(DatabaseText(SplitLines(bytes)));
            // This includes cuts between "\r" and "\n" and inside a tag. Each cut gets a new
            // checker, because a checker gathers its state from call to call.
            for (std::size_t cut = 0; cut <= bytes.size(); ++cut) {
                StructureChecker checker;
                checker.AddBytes(std::string_view(bytes).substr(0, cut));
                checker.AddBytes(std::string_view(bytes).substr(cut));
                ASSERT_TRUE(SameReports(checker.Finish(), whole)) << lines[0] << " cut " << cut;
            }
            // The hardest cutting: every line is put together from single bytes, and each "\r\n"
            // comes in two calls.
            StructureChecker byteByByte;
            for (const char byte : bytes) {
                byteByByte.AddBytes(std::string_view(&byte, 1));
            }
            EXPECT_TRUE(SameReports(byteByByte.Finish(), whole)) << lines[0];
        }
    }
}

TEST(StructureCheck, ShortTextIsReported) {
    const StructureReport report = CheckStructure(DatabaseText(Lines(10, "h")));
    ASSERT_FALSE(report.problems.empty());
    // The message for a text shorter than the header names the 63 lines it needs.
    EXPECT_NE(report.problems.front().message.find("63"), std::string::npos);
}

}  // namespace
}  // namespace plendra
