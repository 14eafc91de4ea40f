// The complex search of a text held as lines (read from a file, built, edited) and of a file's
// decoded bytes as they lie give the rows of the plain rule: at every line that equals a wanted
// kind's tag line, a whole block whose lines from the number line to the line before the
// closing tag hold the query (a note's up to its title and as many lines as its count says);
// one row per number in order of first finding, named by every whole block of the kind with
// that number. A note count that is no number is the conversion error of the whole search.

#include "search/record_search.h"
#include "storage/blocks.h"
#include "storage/integer_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace plendra {
namespace {

const std::vector<RecordKind> kAllKinds(kRecordKinds.begin(), kRecordKinds.end());

// The block of kind at tag as the search reads it: the count of its lines from the tag line,
// the tested ones lying between the first and the last; none when it is not whole. A note tests
// its lines 1 to 3 + N, N the value of its count line, and is whole when those lines, the line
// after them and its title lie in the text; a count that is no number is the conversion error.
Result<std::optional<std::size_t>> SearchedLength(const DatabaseText& text, RecordKind kind,
                                                  std::size_t tag) {
    if (kind != RecordKind::Note) {
        const Result<std::size_t> length = BlockLength(text, kind, tag);
        return length ? std::optional<std::size_t>(*length) : std::nullopt;
    }
    if (tag + 2 >= text.Size()) {
        return std::optional<std::size_t>();
    }
    const Result<long long> count = ParseInteger(text.Line(tag + 2));
    if (!count) {
        return count.Error();
    }
    if (*count > static_cast<long long>(text.Size())) {
        return std::optional<std::size_t>();
    }
    const long long length = std::max(3 + *count + 2, 2LL);
    if (tag + std::size_t(std::max(length, 4LL)) > text.Size()) {
        return std::optional<std::size_t>();
    }
    return std::optional<std::size_t>(std::size_t(length));
}

// The rule, line by line, written for clarity alone.
Result<std::vector<SearchRow>> PlainSearch(const DatabaseText& text, std::string_view query,
                                           const std::vector<RecordKind>& kinds) {
    std::vector<SearchRow> rows;
    for (const RecordKind kind : kRecordKinds) {
        if (std::find(kinds.begin(), kinds.end(), kind) == kinds.end()) {
            continue;
        }
        std::vector<std::pair<std::size_t, std::size_t>> whole;
        for (std::size_t i = 0; i < text.Size(); ++i) {
            if (text.Line(i) != TagsOf(kind).open) {
                continue;
            }
            const Result<std::optional<std::size_t>> length = SearchedLength(text, kind, i);
            if (!length) {
                return length.Error();
            }
            if (*length) {
                whole.push_back({i, **length});
            }
        }
        std::vector<std::string> found;
        for (const auto& [tag, length] : whole) {
            bool holds = false;
            for (std::size_t i = tag + 1; i + 1 < tag + length; ++i) {
                holds = holds || text.Line(i).find(query) != std::string_view::npos;
            }
            const std::string number(text.Line(tag + 1));
            if (holds && std::find(found.begin(), found.end(), number) == found.end()) {
                found.push_back(number);
            }
        }
        const std::size_t naming[] = {3, 3, 7, 2, 3};
        for (const std::string& number : found) {
            SearchRow row{kind, {}, number};
            for (const auto& [tag, length] : whole) {
                if (text.Line(tag + 1) == number) {
                    std::string shown(text.Line(tag + naming[std::size_t(kind)]));
                    if (kind == RecordKind::Contact) {
                        shown += " " + std::string(text.Line(tag + 4));
                    }
                    row.texts.push_back(shown);
                }
            }
            rows.push_back(row);
        }
    }
    return rows;
}

std::string Shown(const Result<std::vector<SearchRow>>& found) {
    if (!found) {
        return "error: " + found.Error().message;
    }
    const std::vector<SearchRow>& rows = *found;
    std::string shown;
    for (const SearchRow& row : rows) {
        shown += SearchKindWord(row.kind);
        for (const std::string& text : row.texts) {
            shown += "|" + text;
        }
        shown += "|#" + row.number + "\n";
    }
    return shown;
}

// A random text of whole, broken and overlapping blocks of every kind, with repeated numbers,
// note counts that are wrong, cut-off blocks at the end, the query split by a line end and any
// of the three line ends; the lines come back in lines, the file form in the result.
std::string RandomFile(std::mt19937& random, const std::string& query, Lines& lines) {
    const auto pick = [&](std::size_t n) { return std::size_t(random() % n); };
    const std::vector<std::string> words = {"",
                                            "x",
                                            query,
                                            "a" + query,
                                            query + " ",
                                            query.substr(0, query.size() / 2),
                                            query.substr(query.size() / 2),
                                            "<contact>",
                                            "<note>",
                                            "<calendar>",
                                            "<link>",
                                            "<todo>",
                                            "</note>",
                                            "<note> ",
                                            "1",
                                            "2",
                                            "12",
                                            " 3",
                                            "-1",
                                            "$A",
                                            "zz",
                                            "\xE4\xEE\xE3"};
    lines.assign(63, "h");
    const std::size_t blocks = 1 + pick(12);
    for (std::size_t b = 0; b < blocks; ++b) {
        const RecordKind kind = kRecordKinds[pick(5)];
        lines.push_back(std::string(TagsOf(kind).open));
        lines.push_back(pick(4) == 0 ? query + "7" : std::to_string(1 + pick(4)));
        std::size_t fields = TagsOf(kind).fixedLength - 3;
        if (kind == RecordKind::Note) {
            const std::size_t body = pick(4);
            lines.push_back(pick(6) == 0 ? words[pick(words.size())] : std::to_string(body));
            fields = body + 1;
        }
        for (std::size_t f = 0; f < fields; ++f) {
            lines.push_back(pick(3) == 0 ? words[pick(words.size())] : "f" + std::to_string(f));
        }
        if (pick(5) != 0) {
            lines.push_back(std::string(TagsOf(kind).close));
        }
    }
    // Cut off at a random line near the end now and then.
    if (pick(3) == 0 && lines.size() > 70) {
        lines.resize(lines.size() - pick(8));
    }
    const std::string ends[] = {"\r\n", "\r\n", "\n", "\r"};
    std::string bytes;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        bytes += lines[i];
        // A lone CR before an empty line would be read as CR LF with the LF of the next end.
        const bool last = i + 1 == lines.size();
        std::string end = ends[pick(4)];
        if (end == "\r" && !last && (lines[i + 1].empty())) {
            end = "\r\n";
        }
        if (!last || pick(2) == 0) {
            bytes += end;
        } else if (lines[i].empty()) {
            lines.pop_back();  // a last empty line without a line end is no line
        }
    }
    return bytes;
}

TEST(ComplexSearchPaths, EveryFormOfTheTextGivesTheRowsOfTheRule) {
    std::mt19937 random(20261221);
    const std::vector<std::string> queries = {
        "\xE4\xEE\xE3\xEE\xE2", "1", "f1", "<note>", "x", "\xE4\xEE"};
    for (int round = 0; round < 1500; ++round) {
        const std::string& query = queries[std::size_t(round) % queries.size()];
        Lines lines;
        const std::string bytes = RandomFile(random, query, lines);
        std::vector<RecordKind> kinds;
        for (const RecordKind kind : kRecordKinds) {
            if (random() % 4 != 0) {
                kinds.push_back(kind);
            }
        }
        const DatabaseText read = DatabaseText::FromBytes(bytes);
        ASSERT_EQ(read.Lines().Copy(), lines) << round;
        const std::string expected = Shown(PlainSearch(read, query, kinds));
        SCOPED_TRACE("round " + std::to_string(round) + ", query " + query);
        EXPECT_EQ(Shown(RunComplexSearch(read, query, kinds)), expected);
        EXPECT_EQ(Shown(RunComplexSearchInBytes(bytes, query, kinds)), expected);
        EXPECT_EQ(Shown(RunComplexSearch(DatabaseText(lines), query, kinds)), expected);
        // Edited lines lie elsewhere than the lines read: the same line written again, one
        // removed and one added, inside and between runs of lines read.
        DatabaseText edited = DatabaseText::FromBytes(bytes);
        const std::size_t at = 63 + random() % (lines.size() - 63);
        edited.SetLine(at, std::string(edited.Line(at)));
        edited.Insert(at, {query});
        edited.Erase(at, 1);
        EXPECT_EQ(Shown(RunComplexSearch(edited, query, kinds)), expected);
        edited.Insert(at, {"<todo>", "9", query, "", "", "", "", "", "</todo>"});
        EXPECT_EQ(Shown(RunComplexSearch(edited, query, kinds)),
                  Shown(PlainSearch(edited, query, kinds)));
    }
}

TEST(ComplexSearchPaths, QueriesAcrossALineEndFindNothingInTheBytes) {
    std::string file;
    for (int i = 0; i < 63; ++i) {
        file += "h\r\n";
    }
    file += "<link>\r\n1\r\nab\r\ncd\r\n\r\n\r\n</link>\r\n";
    for (const std::string query : {"ab\r\ncd", "b\r\nc", "\n", "\r"}) {
        EXPECT_TRUE(RunComplexSearchInBytes(file, query, kAllKinds).Value().empty()) << query;
        EXPECT_TRUE(
            RunComplexSearch(DatabaseText::FromBytes(file), query, kAllKinds).Value().empty());
    }
    EXPECT_EQ(RunComplexSearchInBytes(file, "cd", kAllKinds).Value().size(), 1u);
    EXPECT_FALSE(RunComplexSearchInBytes(file, "", kAllKinds).Ok());
}

}  // namespace
}  // namespace plendra
