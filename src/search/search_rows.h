#pragma once

// What the two ways of searching (over a database text held as lines, and over a file's decoded
// bytes) share: where a record's lines lie after its tag line, which blocks are whole and hold
// the query, and the rows made of them.

#include "search/record_search.h"
#include "storage/blocks.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plendra::search_rows {

inline constexpr const char* kEmptyQuery = "Задан пустой поисковый запрос!";

// Offsets from the tag line: the number line, a note's count of body lines, and the lines that
// name a record in the second column (a contact's surname and first name, a note's title, an
// entry's text, a link's name, a task's comment).
inline constexpr std::size_t kNumberOffset = 1;
inline constexpr std::size_t kNoteCountOffset = 2;
// Tag, number, count, title and closing tag of a note; its body lines come on top.
inline constexpr long long kNoteFrameLines = 5;
// The length of a block whose tested lines are none: a tag line and the line after it.
inline constexpr long long kNoTestedLines = 2;
inline constexpr std::array<std::size_t, 5> kNamingOffset = {3, 3, 7, 2, 3};
inline constexpr std::size_t kContactFirstNameOffset = 4;

inline bool IsLineEnd(char c) {
    return c == '\r' || c == '\n';
}

inline bool HoldsLineEnd(std::string_view query) {
    return query.find_first_of("\r\n") != std::string_view::npos;
}

// A number line and its hash, taken with it: the rows of a kind compare hashes first.
struct NumberLine {
    std::string_view text;
    std::uint64_t hash = 0;
};

inline std::uint64_t NumberHash(std::string_view number) {
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : number) {
        hash = (hash ^ std::uint8_t(c)) * 1099511628211ull;
    }
    return hash ^ (hash >> 29);
}

inline NumberLine NumberLineOf(std::string_view text) {
    return {text, NumberHash(text)};
}

// The found numbers of a kind in order of first finding, each once, with an open-addressed
// table from a number to its place in that order.
class FoundNumbers {
  public:
    explicit FoundNumbers(std::size_t most) {
        std::size_t capacity = 16;
        while (capacity < 2 * most) {
            capacity *= 2;
        }
        slots_.assign(capacity, 0);
        mask_ = capacity - 1;
        numbers_.reserve(most);
    }

    void Add(const NumberLine& number) {
        std::uint32_t& slot = Slot(number);
        if (slot == 0) {
            numbers_.push_back(number);
            slot = std::uint32_t(numbers_.size());
        }
    }

    const std::vector<NumberLine>& Numbers() const { return numbers_; }

    // The place of number in the order of finding, if it was found.
    std::optional<std::size_t> PlaceOf(const NumberLine& number) {
        const std::uint32_t slot = Slot(number);
        return slot == 0 ? std::nullopt : std::optional<std::size_t>(slot - 1);
    }

  private:
    // The slot that holds number, or the empty slot where it would go.
    std::uint32_t& Slot(const NumberLine& number) {
        for (std::size_t i = std::size_t(number.hash) & mask_;; i = (i + 1) & mask_) {
            const std::uint32_t slot = slots_[i];
            if (slot == 0 || (numbers_[slot - 1].hash == number.hash &&
                              numbers_[slot - 1].text == number.text)) {
                return slots_[i];
            }
        }
    }

    std::vector<NumberLine> numbers_;
    std::vector<std::uint32_t> slots_;
    std::size_t mask_ = 0;
};

// The whole blocks of a kind and those of them that hold the query, by place among the kind's
// tag lines, ascending.
struct KindBlocks {
    std::vector<std::uint32_t> whole;
    std::vector<std::uint32_t> holding;
};

// The count of lines of the block of kind at tag in a text of lineCount lines when the block is
// whole: the lines between the tag line and the last of them are those tested. count is a note's
// count line as a number (asked for only when the text has the line). A note tests its number,
// count and title lines and as many more as its count says, fewer for a negative count (none
// below -3); it is whole when its lines and its title are in the text.
template <class Count>
std::optional<std::size_t> WholeLength(RecordKind kind, std::size_t tag, std::size_t lineCount,
                                       const Count& count) {
    std::size_t length = TagsOf(kind).fixedLength;
    std::size_t needed = length;
    if (kind == RecordKind::Note) {
        if (tag + kNoteCountOffset >= lineCount) {
            return std::nullopt;
        }
        const std::optional<long long> lines = count();
        if (!lines || (*lines > 0 && std::size_t(*lines) > lineCount)) {
            return std::nullopt;
        }
        length = std::size_t(std::max(kNoteFrameLines + *lines, kNoTestedLines));
        needed = std::max(length, kNamingOffset[std::size_t(RecordKind::Note)] + 1);
    }
    // A block that runs past the end of the text is not whole.
    return tag + needed <= lineCount ? std::optional<std::size_t>(length) : std::nullopt;
}

// The blocks of a kind from its tag lines (tagLineOf(i) of the i-th, ascending), the count of
// lines of the text and the lines that hold the query (ascending, each once). noteCount(i) is
// the count line of a note as a number, asked for in order and only where the text has the line.
template <class TagLineOf, class NoteCount>
KindBlocks BlocksOf(RecordKind kind, std::size_t tags, std::size_t lineCount,
                    const std::vector<std::size_t>& holding, const TagLineOf& tagLineOf,
                    const NoteCount& noteCount) {
    KindBlocks blocks;
    blocks.whole.reserve(tags);
    auto hit = holding.begin();
    for (std::size_t i = 0; i < tags; ++i) {
        const std::size_t line = tagLineOf(i);
        const std::optional<std::size_t> whole =
            WholeLength(kind, line, lineCount, [&] { return noteCount(i); });
        if (!whole) {
            continue;
        }
        const std::size_t length = *whole;
        blocks.whole.push_back(std::uint32_t(i));
        // The tested lines run from the number line to the line before the closing tag; the tag
        // lines only grow, so the first holding line at or after the number line does too.
        while (hit != holding.end() && *hit <= line) {
            ++hit;
        }
        if (hit != holding.end() && *hit <= line + length - 2) {
            blocks.holding.push_back(std::uint32_t(i));
        }
    }
    return blocks;
}

// The rows of a kind from its blocks: numberOf(i) is the number line of the i-th tag line,
// mayBeFound(i) false only where that number is surely none of those found, and nameOf(i) the
// text that names its record.
template <class NumberOf, class MayBeFound, class NameOf>
std::vector<SearchRow> KindRows(RecordKind kind, const KindBlocks& blocks, const NumberOf& numberOf,
                                const MayBeFound& mayBeFound, const NameOf& nameOf) {
    if (blocks.holding.empty()) {
        return {};
    }
    FoundNumbers found(blocks.holding.size());
    for (const std::uint32_t i : blocks.holding) {
        found.Add(numberOf(i));
    }
    std::vector<SearchRow> rows;
    rows.reserve(found.Numbers().size());
    for (const NumberLine& number : found.Numbers()) {
        rows.push_back({kind, {}, std::string(number.text)});
    }
    // Every whole block of a found number names the record, the ones that do not hold the query
    // too, in the order of the text.
    for (const std::uint32_t i : blocks.whole) {
        if (!mayBeFound(i)) {
            continue;
        }
        const std::optional<std::size_t> row = found.PlaceOf(numberOf(i));
        if (row) {
            rows[*row].texts.push_back(nameOf(i));
        }
    }
    return rows;
}

// The text that names a record from its naming line and, for a contact, the first name line.
inline std::string NameText(RecordKind kind, std::string_view naming, std::string_view firstName) {
    std::string text;
    if (kind != RecordKind::Contact) {
        return text.assign(naming);
    }
    text.reserve(naming.size() + 1 + firstName.size());
    return text.append(naming).append(1, ' ').append(firstName);
}

inline bool Wanted(const std::vector<RecordKind>& kinds, RecordKind kind) {
    return std::find(kinds.begin(), kinds.end(), kind) != kinds.end();
}

}  // namespace plendra::search_rows
