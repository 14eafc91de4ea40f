#include "search/record_search.h"
#include "storage/blocks.h"
#include "support/empty_database.h"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

namespace plendra {
namespace {

using test::EmptyDatabase;

const std::vector<RecordKind> kAllKinds(kRecordKinds.begin(), kRecordKinds.end());

void AppendContact(DatabaseText& text, RecordNumber number, const std::string& surname,
                   const std::string& name, const std::string& note = "") {
    Lines fields(23);
    fields[0] = "6";
    fields[1] = surname;
    fields[2] = name;
    fields[4] = "+7 495";
    fields[11] = note;
    fields[22] = "group";
    AppendRecord(text, RecordKind::Contact, number, fields);
}

void AppendNote(DatabaseText& text, RecordNumber number, const std::string& title,
                const Lines& body) {
    Lines fields{std::to_string(body.size()), title};
    fields.insert(fields.end(), body.begin(), body.end());
    AppendRecord(text, RecordKind::Note, number, fields);
}

void AppendEntry(DatabaseText& text, RecordNumber number, const std::string& entryText,
                 const std::string& place = "") {
    AppendRecord(text, RecordKind::Calendar, number,
                 {"5", "6", "2007", "", place, entryText, "", "", "", "", "n", "", "", "0", "5",
                  "6", "2007"});
}

void AppendLink(DatabaseText& text, RecordNumber number, const std::string& name,
                const std::string& address) {
    AppendRecord(text, RecordKind::Link, number, {name, "http://", address, ""});
}

void AppendTask(DatabaseText& text, RecordNumber number, const std::string& comment) {
    AppendRecord(text, RecordKind::Task, number, {"1.x", comment, "4", "5", "1999", "0"});
}

// The rows as "<kind word> <text>... #<number>".
std::vector<std::string> Found(const DatabaseText& text, std::string_view query,
                               const std::vector<RecordKind>& kinds = kAllKinds) {
    const Result<std::vector<SearchRow>> rows = RunComplexSearch(text, query, kinds);
    EXPECT_TRUE(rows.Ok());
    std::vector<std::string> found;
    if (!rows) {
        return found;
    }
    for (const SearchRow& row : *rows) {
        std::string shown = SearchKindWord(row.kind);
        for (const std::string& t : row.texts) {
            shown += " " + t;
        }
        found.push_back(shown + " #" + row.number);
    }
    return found;
}

using Rows = std::vector<std::string>;

// "Контакт", "Заметка", "Календарь", "Ссылка", "Задача" in Windows-1251.
const std::string kContact = "\xCA\xEE\xED\xF2\xE0\xEA\xF2";
const std::string kNote = "\xC7\xE0\xEC\xE5\xF2\xEA\xE0";
const std::string kEntry = "\xCA\xE0\xEB\xE5\xED\xE4\xE0\xF0\xFC";
const std::string kLink = "\xD1\xF1\xFB\xEB\xEA\xE0";
const std::string kTask = "\xC7\xE0\xE4\xE0\xF7\xE0";

TEST(ComplexSearch, EveryKindShowsItsNamingText) {
    DatabaseText text = EmptyDatabase();
    AppendTask(text, 10, "buy milk");
    AppendLink(text, 11, "shop", "milk.example");
    AppendEntry(text, 12, "milk day");
    AppendNote(text, 13, "list", {"eggs", "milk"});
    AppendContact(text, 14, "Smith", "John", "milkman");
    EXPECT_EQ(Found(text, "milk"),
              (Rows{kContact + " Smith John #14", kNote + " list #13", kEntry + " milk day #12",
                    kLink + " shop #11", kTask + " buy milk #10"}));
    // Only the ticked kinds, in their fixed order whatever the order given.
    EXPECT_EQ(Found(text, "milk", {RecordKind::Task, RecordKind::Contact}),
              (Rows{kContact + " Smith John #14", kTask + " buy milk #10"}));
    EXPECT_EQ(Found(text, "milk", {}), Rows{});
}

TEST(ComplexSearch, TestsTheLinesBetweenTheTags) {
    DatabaseText text = EmptyDatabase();
    AppendNote(text, 21, "first", {"alpha", "beta", "the end"});
    AppendNote(text, 42, "second", {});
    AppendTask(text, 45, "call");
    AppendContact(text, 50, "Petrov", "Ivan");

    // A single digit finds the records whose number holds it.
    EXPECT_EQ(Found(text, "2"), (Rows{kNote + " first #21", kNote + " second #42"}));
    // The last body line is tested, the tag lines are not.
    EXPECT_EQ(Found(text, "the end"), (Rows{kNote + " first #21"}));
    EXPECT_EQ(Found(text, "<note>"), Rows{});
    EXPECT_EQ(Found(text, "</"), Rows{});
    // The line count and the contact's main-field code and group are tested too.
    EXPECT_EQ(Found(text, "3", {RecordKind::Note}), (Rows{kNote + " first #21"}));
    EXPECT_EQ(Found(text, "group"), (Rows{kContact + " Petrov Ivan #50"}));
}

TEST(ComplexSearch, MatchesAreExactRunsOfBytes) {
    DatabaseText text = EmptyDatabase();
    // "Иванов" in Windows-1251.
    const std::string ivanov = "\xC8\xE2\xE0\xED\xEE\xE2";
    AppendContact(text, 1, ivanov, "Petr", "Ivanov's friend");
    AppendEntry(text, 2, "meeting", "room 5");
    AppendTask(text, 3, "meeting room");

    // "иванов": case matters.
    EXPECT_EQ(Found(text, "\xE8\xE2\xE0\xED\xEE\xE2"), Rows{});
    EXPECT_EQ(Found(text, ivanov), (Rows{kContact + " " + ivanov + " Petr #1"}));
    // A trailing space does not find a value that ends its line without one.
    EXPECT_EQ(Found(text, "meeting "), (Rows{kTask + " meeting room #3"}));
    EXPECT_EQ(Found(text, "ROOM"), Rows{});
    // Two matching lines of one record give one row.
    EXPECT_EQ(Found(text, "m"), (Rows{kEntry + " meeting #2", kTask + " meeting room #3"}));
}

// The run of lines that a text hands a scan with line in it.
struct LineRun {
    std::string bytes;
    bool crLf = false;
    bool operator==(const LineRun&) const = default;
};

LineRun RunWith(const DatabaseText& text, std::size_t line) {
    LineRun found;
    text.ForEachRun([&](std::size_t first, std::size_t count, std::string_view bytes, bool crLf) {
        if (first <= line && line < first + count) {
            found = {std::string(bytes), crLf};
        }
    });
    return found;
}

// A text as read from a file keeps its lines where they lie, with the line ends between them;
// searching it finds what its lines hold, never a run across a line end, and an edited line
// is searched where it now is.
TEST(ComplexSearch, TheTextAsReadIsSearchedAsItsLines) {
    DatabaseText lines = EmptyDatabase();
    AppendContact(lines, 1, "Ivanov", "Petr", "friend");
    AppendEntry(lines, 2, "meeting", "room 5");
    AppendTask(lines, 3, "meeting room");
    std::string bytes;
    for (std::size_t i = 0; i < lines.Size(); ++i) {
        bytes += std::string(lines.Line(i)) + (i % 2 == 0 ? "\r\n" : "\n");
    }
    // Lines written one after another lie together too, CR LF after each.
    const std::size_t contact = **FindRecord(lines, RecordKind::Contact, 1);
    EXPECT_NE(RunWith(lines, contact).bytes.find("<contact>\r\n1\r\n"), std::string::npos);
    DatabaseText read = DatabaseText::FromBytes(bytes);
    ASSERT_EQ(read.Lines(), lines.Lines());
    EXPECT_EQ(RunWith(read, 0), (LineRun{"h\r\n", true}));
    EXPECT_EQ(RunWith(read, 1), (LineRun{"h", false}));
    // A packed copy has CR LF after every line.
    EXPECT_TRUE(RunWith(DatabaseText(read), 0).bytes.starts_with("h\r\nh\r\nh\r\n"));
    for (const std::string_view query :
         {"meeting", "room", "Petr", "5", "5meeting", "ng\r\nro", "ng\nro", "h\nh", "6\r\n"}) {
        EXPECT_EQ(Found(read, query), Found(lines, query)) << query;
    }
    EXPECT_EQ(Found(read, "5meeting"), Rows{});

    const std::size_t entry = **FindRecord(read, RecordKind::Calendar, 2);
    read.SetLine(entry + 7, "meeting at 5");
    EXPECT_EQ(RunWith(read, entry + 7), (LineRun{"meeting at 5\r\n", true}));
    EXPECT_EQ(Found(read, "at 5"), (Rows{kEntry + " meeting at 5 #2"}));
    EXPECT_EQ(Found(read, "5meeting"), Rows{});
}

// The bytes of a file searched as they come, in pieces cut anywhere (inside a tag line, inside
// the query, between a CR and its LF, inside the lines a row is made of), give the rows and the
// count of lines of the text read whole.
TEST(ComplexSearch, BytesGivenInPiecesGiveTheRowsOfTheWhole) {
    DatabaseText lines = EmptyDatabase();
    AppendContact(lines, 1, "Ivanov", "Petr", "meeting friend");
    AppendNote(lines, 2, "plans", {"meeting", "", "more"});
    AppendEntry(lines, 3, "meeting day", "room");
    AppendLink(lines, 4, "meeting site", "x.example");
    AppendTask(lines, 5, "call");
    AppendTask(lines, 1, "meeting again");
    AppendContact(lines, 1, "Sidorov", "Ivan");
    const char* const ends[] = {"\r\n", "\n", "\r"};
    for (const bool endsLast : {true, false}) {
        std::string bytes;
        for (std::size_t i = 0; i < lines.Size(); ++i) {
            bytes += std::string(lines.Line(i));
            if (endsLast || i + 1 < lines.Size()) {
                bytes += ends[i % 3];
            }
        }
        const DatabaseText read = DatabaseText::FromBytes(bytes);
        for (const std::string_view query : {"meeting", "Ivan", "1", "</todo>"}) {
            const std::vector<std::string> whole = Found(read, query);
            ASSERT_EQ(whole, Found(lines, query)) << query;
            for (const std::size_t size : {1, 2, 3, 5, 7, 16, 61, 4096}) {
                ComplexSearchInPieces search(query, kAllKinds);
                for (std::size_t at = 0; at < bytes.size(); at += size) {
                    search.Add(std::string_view(bytes).substr(at, size));
                }
                const Result<std::vector<SearchRow>> rows = search.Finish();
                ASSERT_TRUE(rows.Ok());
                std::vector<std::string> shown;
                for (const SearchRow& row : *rows) {
                    std::string text = SearchKindWord(row.kind);
                    for (const std::string& t : row.texts) {
                        text += " " + t;
                    }
                    shown.push_back(text + " #" + row.number);
                }
                EXPECT_EQ(shown, whole) << query << " in pieces of " << size;
                EXPECT_EQ(search.LineCount(), read.Size()) << size;
            }
        }
    }
    EXPECT_EQ(Found(lines, "meeting"),
              (Rows{kContact + " Ivanov Petr Sidorov Ivan #1", kNote + " plans #2",
                    kEntry + " meeting day #3", kLink + " meeting site #4",
                    kTask + " meeting again #1"}));
    ComplexSearchInPieces empty("", kAllKinds);
    empty.Add("<todo>\r\n");
    const Result<std::vector<SearchRow>> refused = empty.Finish();
    ASSERT_FALSE(refused.Ok());
    EXPECT_EQ(refused.Error().message, "Задан пустой поисковый запрос!");
}

TEST(ComplexSearch, SharedNumbersGiveOneRowWithEveryText) {
    DatabaseText text = EmptyDatabase();
    AppendTask(text, 7, "first");
    AppendTask(text, 8, "other");
    AppendTask(text, 7, "second match");
    AppendTask(text, 7, "third match");
    AppendNote(text, 7, "a note", {});
    EXPECT_EQ(Found(text, "match"), (Rows{kTask + " first second match third match #7"}));
    EXPECT_EQ(Found(text, "t", {RecordKind::Task}),
              (Rows{kTask + " first second match third match #7", kTask + " other #8"}));
}

TEST(ComplexSearch, BlocksCutOffByTheEndArePassedOver) {
    DatabaseText text = EmptyDatabase();
    AppendNote(text, 1, "kept", {"x"});
    AppendNote(text, 2, "cut", {"x", "y"});
    text.Erase(text.Size() - 2, 2);
    EXPECT_EQ(Found(text, "x"), (Rows{kNote + " kept #1"}));
}

// The text held as lines and its bytes searched in pieces give the same rows or error.
Result<std::vector<std::string>> FoundBothWays(const DatabaseText& text, std::string_view query,
                                               const std::vector<RecordKind>& kinds) {
    std::string bytes;
    for (std::size_t i = 0; i < text.Size(); ++i) {
        bytes.append(text.Line(i)).append("\r\n");
    }
    const Result<std::vector<SearchRow>> lines = RunComplexSearch(text, query, kinds);
    const Result<std::vector<SearchRow>> pieces = RunComplexSearchInBytes(bytes, query, kinds);
    EXPECT_EQ(lines.Ok(), pieces.Ok()) << query;
    if (!lines) {
        EXPECT_EQ(lines.Error().message, pieces.Ok() ? "" : pieces.Error().message);
        return lines.Error();
    }
    EXPECT_TRUE(pieces.Ok());
    std::vector<std::string> found;
    for (const SearchRow& row : *lines) {
        found.push_back(row.texts.front() + " #" + row.number);
    }
    return found;
}

// A note tests its lines 1 to 3 + N, N its count line's value: a negative count tests fewer.
TEST(ComplexSearch, ANoteTestsTheLinesItsCountSays) {
    DatabaseText text = EmptyDatabase();
    AppendRecord(text, RecordKind::Note, 31, {"-1", "minus one", "body"});
    AppendRecord(text, RecordKind::Note, 32, {"-2", "minus two"});
    AppendRecord(text, RecordKind::Note, 33, {"-7", "minus seven"});
    const struct {
        std::string_view query;
        std::vector<std::string> found;
    } cases[] = {
        {"-1", {"minus one #31"}},                  // the count line
        {"3", {"minus one #31", "minus two #32"}},  // the number lines, but for the seventh
        {"minus", {}},                              // no title is tested
    };
    for (const auto& c : cases) {
        const Result<std::vector<std::string>> found =
            FoundBothWays(text, c.query, {RecordKind::Note});
        ASSERT_TRUE(found.Ok()) << c.query;
        EXPECT_EQ(*found, c.found) << c.query;
    }
}

// Which lines a note tests cannot be known without its count: the search stops there, whether
// the query is found or not.
TEST(ComplexSearch, ANoteCountThatIsNoNumberStopsTheSearch) {
    DatabaseText text = EmptyDatabase();
    AppendNote(text, 41, "good", {"milk"});
    AppendRecord(text, RecordKind::Note, 42, {"two", "bad", "milk", "bread"});
    AppendRecord(text, RecordKind::Note, 43, {"", "empty count"});
    for (const std::string_view query : {"milk", "nowhere"}) {
        const Result<std::vector<std::string>> found =
            FoundBothWays(text, query, {RecordKind::Contact, RecordKind::Note});
        ASSERT_FALSE(found.Ok()) << query;
        EXPECT_EQ(found.Error().kind, ErrorKind::Failure);
        EXPECT_EQ(found.Error().message, "\"two\" не является целым числом.");
    }
    // Kinds other than notes do not read the count.
    const Result<std::vector<std::string>> tasks = FoundBothWays(text, "milk", {RecordKind::Task});
    ASSERT_TRUE(tasks.Ok());
    EXPECT_TRUE(tasks->empty());
}

TEST(ComplexSearch, EmptyQueryIsRefused) {
    DatabaseText text = EmptyDatabase();
    AppendTask(text, 1, "call");
    const Result<std::vector<SearchRow>> rows = RunComplexSearch(text, "", kAllKinds);
    ASSERT_FALSE(rows.Ok());
    EXPECT_EQ(rows.Error().kind, ErrorKind::Refusal);
    EXPECT_EQ(rows.Error().message, "Задан пустой поисковый запрос!");
}

TEST(ComplexSearch, KindWordsLeadBackToTheirKinds) {
    for (const RecordKind kind : kRecordKinds) {
        EXPECT_EQ(SearchKindOfWord(SearchKindWord(kind)), kind);
    }
    EXPECT_EQ(SearchKindOfWord("x"), std::nullopt);
}

}  // namespace
}  // namespace plendra
