// The complex search over any database text, query and choice of kinds: an empty query is
// refused; otherwise rows come kind by kind in the fixed order, only of the chosen kinds, one
// per number within a kind, each naming a whole block of its kind that holds the query; and
// searching more kinds finds every row of fewer. The text built from its lines, the text as read
// from a file, the text written line by line and the bytes searched as they lie give the same
// rows as a plain reading of every whole block, or, when notes are searched, the conversion
// error of the first note count that is no number.
//
// Input: one byte choosing the kinds, then the query up to the first line end, then the text.

#include "fuzz_check.h"
#include "records/record_reading.h"
#include "search/record_search.h"
#include "storage/blocks.h"
#include "storage/integer_text.h"
#include "storage/line_file.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// The lines after a note's title that the search tests: its count line's value, none when that
// line is missing or no number.
std::optional<long long> NoteCount(const plendra::DatabaseText& text, std::size_t tagLine) {
    return tagLine + 2 < text.Size() ? plendra::TryParseInteger(text.Line(tagLine + 2))
                                     : std::nullopt;
}

// The message of the conversion error of the first note whose count line is no number.
std::optional<std::string> UnreadableCount(const plendra::DatabaseText& text) {
    std::optional<std::string> message;
    plendra::ForEachRecord(text, plendra::RecordKind::Note, [&](std::size_t tagLine) {
        if (!message && tagLine + 2 < text.Size() && !NoteCount(text, tagLine)) {
            message = plendra::NotAnIntegerMessage(text.Line(tagLine + 2));
        }
    });
    return message;
}

// Calls visit(tagLine, length) with every block of kind the search reads, the lines tagLine + 1
// to tagLine + length - 2 being those it tests: the whole blocks, and for a note the lines up
// to its title and as many more as its count says (fewer for a negative count), when these, the
// line after them and its title lie in the text.
template <typename Visit>
void ForEachSearchedBlock(const plendra::DatabaseText& text, plendra::RecordKind kind,
                          Visit visit) {
    if (kind != plendra::RecordKind::Note) {
        plendra::ForEachWholeRecord(text, kind, visit);
        return;
    }
    plendra::ForEachRecord(text, kind, [&](std::size_t tagLine) {
        const std::optional<long long> count = NoteCount(text, tagLine);
        if (!count || *count > static_cast<long long>(text.Size())) {
            return;
        }
        const long long length = std::max(*count + 5, 2LL);
        if (tagLine + std::size_t(std::max(length, 4LL)) <= text.Size()) {
            visit(tagLine, std::size_t(length));
        }
    });
}

// True when a whole block of kind with number holds query on a line from its number line to
// the line before its closing tag.
bool BlockHolds(const plendra::DatabaseText& text, plendra::RecordKind kind,
                const std::string& number, std::string_view query) {
    bool holds = false;
    ForEachSearchedBlock(text, kind, [&](std::size_t tagLine, std::size_t length) {
        if (text.Line(tagLine + 1) != number) {
            return;
        }
        for (std::size_t i = tagLine + 1; i + 1 < tagLine + length; ++i) {
            holds = holds || text.Line(i).find(query) != std::string::npos;
        }
    });
    return holds;
}

// The rows read block by block: for each chosen kind in the fixed order, the numbers of the whole
// blocks that hold query in order of first finding, each with the naming text of every whole
// block of the kind with that number.
std::vector<plendra::SearchRow> PlainRows(const plendra::DatabaseText& text, std::string_view query,
                                          const std::vector<plendra::RecordKind>& kinds) {
    using namespace plendra;
    constexpr std::size_t kNaming[] = {3, 3, 7, 2, 3};
    std::vector<SearchRow> rows;
    for (const RecordKind kind : kRecordKinds) {
        if (std::find(kinds.begin(), kinds.end(), kind) == kinds.end()) {
            continue;
        }
        std::vector<std::pair<std::string, std::string>> blocks;  // number, name
        std::vector<std::string> found;
        ForEachSearchedBlock(text, kind, [&](std::size_t tagLine, std::size_t length) {
            const std::string number(text.Line(tagLine + 1));
            std::string name(text.Line(tagLine + kNaming[std::size_t(kind)]));
            if (kind == RecordKind::Contact) {
                name += " " + std::string(text.Line(tagLine + 4));
            }
            blocks.push_back({number, name});
            bool holds = false;
            for (std::size_t i = tagLine + 1; i + 1 < tagLine + length; ++i) {
                holds = holds || text.Line(i).find(query) != std::string::npos;
            }
            if (holds && std::find(found.begin(), found.end(), number) == found.end()) {
                found.push_back(number);
            }
        });
        for (const std::string& number : found) {
            SearchRow row{kind, {}, number};
            for (const auto& [blockNumber, name] : blocks) {
                if (blockNumber == number) {
                    row.texts.push_back(name);
                }
            }
            rows.push_back(std::move(row));
        }
    }
    return rows;
}

std::vector<plendra::RecordKind> KindsOf(unsigned bits) {
    std::vector<plendra::RecordKind> kinds;
    // In reverse order: the order given must not matter.
    for (std::size_t i = plendra::kRecordKinds.size(); i-- > 0;) {
        if (bits & (1u << i)) {
            kinds.push_back(plendra::kRecordKinds[i]);
        }
    }
    return kinds;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace plendra;
    if (size < 1) {
        return 0;
    }
    const unsigned bits = data[0];
    std::string_view rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::size_t end = std::min(rest.find_first_of("\r\n"), rest.size());
    const std::string query(rest.substr(0, end));
    const Lines split = SplitLines(rest);
    const DatabaseText text(split);

    const std::vector<RecordKind> kinds = KindsOf(bits);
    const Result<std::vector<SearchRow>> rows = RunComplexSearch(text, query, kinds);
    if (query.empty()) {
        FUZZ_CHECK(!rows && rows.Error().kind == ErrorKind::Refusal);
        return 0;
    }
    // A note count that is no number stops a search of notes, in every form of the text.
    const std::optional<std::string> unreadable = UnreadableCount(text);
    const bool notes = std::find(kinds.begin(), kinds.end(), RecordKind::Note) != kinds.end();
    if (notes && unreadable) {
        FUZZ_CHECK(!rows && rows.Error().kind == ErrorKind::Failure &&
                   rows.Error().message == *unreadable);
        const Result<std::vector<SearchRow>> inBytes = RunComplexSearchInBytes(rest, query, kinds);
        FUZZ_CHECK(!inBytes && inBytes.Error().message == *unreadable);
        return 0;
    }
    FUZZ_CHECK(rows.Ok());
    // The text as read from a file, the text written line by line (every line in the store of
    // written lines) and the bytes searched as they lie give the rows of the plain reading.
    const Result<std::vector<SearchRow>> read =
        RunComplexSearch(DatabaseText::FromBytes(std::string(rest)), query, kinds);
    DatabaseText written;
    written.Append(split);
    const Result<std::vector<SearchRow>> appended = RunComplexSearch(written, query, kinds);
    const Result<std::vector<SearchRow>> inBytes = RunComplexSearchInBytes(rest, query, kinds);
    // The bytes in pieces of 1 to 13 bytes.
    ComplexSearchInPieces search(query, kinds);
    const std::size_t piece = 1 + rest.size() % 13;
    for (std::size_t at = 0; at < rest.size(); at += piece) {
        search.Add(rest.substr(at, piece));
    }
    const Result<std::vector<SearchRow>> inPieces = search.Finish();
    FUZZ_CHECK(search.LineCount() == split.size());
    FUZZ_CHECK(read.Ok() && appended.Ok() && inBytes.Ok() && inPieces.Ok());
    const std::vector<SearchRow> plain = PlainRows(text, query, kinds);
    for (const std::vector<SearchRow>* found :
         {&*rows, &*read, &*appended, &*inBytes, &*inPieces}) {
        FUZZ_CHECK(found->size() == plain.size());
        for (std::size_t i = 0; i < plain.size(); ++i) {
            FUZZ_CHECK((*found)[i].kind == plain[i].kind && (*found)[i].number == plain[i].number &&
                       (*found)[i].texts == plain[i].texts);
        }
    }
    std::set<std::pair<RecordKind, std::string>> seen;
    std::size_t previousKind = 0;
    for (const SearchRow& row : *rows) {
        const auto kind = std::size_t(row.kind);
        FUZZ_CHECK(kind >= previousKind);
        previousKind = kind;
        FUZZ_CHECK(std::find(kinds.begin(), kinds.end(), row.kind) != kinds.end());
        FUZZ_CHECK(seen.insert({row.kind, row.number}).second);
        FUZZ_CHECK(!row.texts.empty());
        FUZZ_CHECK(BlockHolds(text, row.kind, row.number, query));
        FUZZ_CHECK(SearchKindOfWord(SearchKindWord(row.kind)) == row.kind);
    }
    // The same search over every kind has each of these rows, in the same order.
    if (unreadable) {
        return 0;
    }
    const Result<std::vector<SearchRow>> everything = RunComplexSearch(text, query, KindsOf(0x1F));
    FUZZ_CHECK(everything.Ok());
    std::size_t at = 0;
    for (const SearchRow& row : *rows) {
        while (at < everything->size() &&
               ((*everything)[at].kind != row.kind || (*everything)[at].number != row.number)) {
            ++at;
        }
        FUZZ_CHECK(at < everything->size() && (*everything)[at].texts == row.texts);
        ++at;
    }
    return 0;
}
