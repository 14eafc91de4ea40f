/*
 * Finds, reads, adds, replaces and removes tagged blocks in the lines of a database text: numbered
 * records and lists of names. Records are reached through the tag lines and numbers that
 * DatabaseText keeps per kind, lists by scanning the lines for their tags. A replaced record loses
 * its old block and gets a new one at the end under a fresh number, while a list is rewritten
 * where it stands. Errors travel back as Result, and a line position holds only until the next
 * edit.
 */
#include "storage/blocks.h"

#include "storage/integer_text.h"
#include "storage/record_counter.h"

#include <array>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace plendra {
namespace {

// Indexed by RecordKind and ListKind.
constexpr std::array<BlockTags, kRecordKinds.size()> kRecordTags = {{
    {"<contact>", "</contact>", 26},
    {"<note>", "</note>", 0},
    {"<calendar>", "</calendar>", 20},
    {"<link>", "</link>", 7},
    {"<todo>", "</todo>", 9},
}};
constexpr std::array<BlockTags, kListKinds.size()> kListTags = {{
    {"<groups>", "</groups>", 0},
    {"<categories>", "</categories>", 0},
    {"<places>", "</places>", 0},
}};

constexpr std::size_t kNoteCountOffset = 2;
// Tag, number, count, title and closing tag; the body lines come on top.
constexpr std::size_t kNoteFrameLines = 5;

// Positions of the two tag lines themselves; the entries are the lines strictly between them, none
// when close is open + 1.
struct ListBounds {
    std::size_t open;
    std::size_t close;
};

Result<ListBounds> FindListBlock(const DatabaseText& text, ListKind kind) {
    const BlockTags tags = TagsOf(kind);
    const TextLines lines = text.Lines();
    std::size_t open = 0;
    while (open < lines.size() && lines[open] != tags.open) {
        ++open;
    }
    if (open == lines.size()) {
        return Failure("В базе данных нет списка " + std::string(tags.open) + ".");
    }
    std::size_t close = open + 1;
    while (close < lines.size() && lines[close] != tags.close) {
        ++close;
    }
    if (close == lines.size()) {
        return Failure("Список " + std::string(tags.open) + " в базе данных не закрыт строкой " +
                       std::string(tags.close) + ".");
    }
    return ListBounds{open, close};
}

// A kind's number indexes these tables and the shared constants alike, so a tag, length or order
// changed in only one place stops the build.
static_assert(kRecordTags.size() == kRecordOpenTags.size());
static_assert(kRecordTags[0].open == kRecordOpenTags[0] &&
              kRecordTags[1].open == kRecordOpenTags[1] &&
              kRecordTags[2].open == kRecordOpenTags[2] &&
              kRecordTags[3].open == kRecordOpenTags[3] &&
              kRecordTags[4].open == kRecordOpenTags[4]);
static_assert(kRecordTags[0].fixedLength == kRecordSpans[0] &&
              kRecordTags[1].fixedLength == kRecordSpans[1] &&
              kRecordTags[2].fixedLength == kRecordSpans[2] &&
              kRecordTags[3].fixedLength == kRecordSpans[3] &&
              kRecordTags[4].fixedLength == kRecordSpans[4]);

// The tag lines of kind, from the top, as the text keeps them through its edits.
std::shared_ptr<const TagIndex::TagLines> TagLinesOf(const DatabaseText& text, RecordKind kind) {
    return text.TagLines(std::size_t(kind));
}

}  // namespace

BlockTags TagsOf(RecordKind kind) {
    return kRecordTags[std::size_t(kind)];
}

BlockTags TagsOf(ListKind kind) {
    return kListTags[std::size_t(kind)];
}

std::optional<RecordKind> RecordKindOpenedBy(std::string_view line) {
    for (const RecordKind kind : kRecordKinds) {
        if (line == TagsOf(kind).open) {
            return kind;
        }
    }
    return std::nullopt;
}

// Only opening tags match, and only as the whole line. The view returned is of the table's own
// tag, not of the argument, so it stays valid after text is gone.
std::optional<std::string_view> MatchingTagLine(std::string_view text) {
    if (const std::optional<RecordKind> kind = RecordKindOpenedBy(text)) {
        return TagsOf(*kind).open;
    }
    for (const ListKind kind : kListKinds) {
        if (text == TagsOf(kind).open) {
            return TagsOf(kind).open;
        }
    }
    return std::nullopt;
}

// A tag in the last line has no number line below it and fails like an empty number.
Result<RecordNumber> RecordNumberAt(const DatabaseText& text, std::size_t tagLine) {
    if (tagLine + 1 >= text.Size()) {
        return Failure(NotAnIntegerMessage(""));
    }
    const Result<long long> number = ParseInteger(text.Line(tagLine + 1));
    if (!number) {
        return number.Error();
    }
    return RecordNumber(*number);
}

// Searches from the top and stops at the first match. A missing record is a success holding an
// empty optional; an unreadable number fails only when it stands before the match. With the
// numbers 5, unreadable, 7, asking for 5 succeeds and asking for 7 fails.
Result<std::optional<std::size_t>> FindRecord(const DatabaseText& text, RecordKind kind,
                                              RecordNumber number) {
    // The numbers the text keeps with its tag lines; the line of one that is no number is read
    // again for the error.
    const std::shared_ptr<const TagIndex::KindTags> tags = text.Tags(std::size_t(kind));
    for (std::size_t k = 0; k < tags->lines.size(); ++k) {
        const std::optional<long long>& found = tags->numbers[k];
        if (!found) {
            return RecordNumberAt(text, tags->lines[k]).Error();
        }
        if (*found == number) {
            return std::optional<std::size_t>(tags->lines[k]);
        }
    }
    return std::optional<std::size_t>();
}

Result<std::size_t> BlockLength(const DatabaseText& text, RecordKind kind, std::size_t tagLine) {
    const BlockTags tags = TagsOf(kind);
    std::size_t length = tags.fixedLength;
    if (kind == RecordKind::Note) {
        const std::size_t countLine = tagLine + kNoteCountOffset;
        const Result<long long> count =
            ParseInteger(countLine < text.Size() ? std::string_view(text.Line(countLine)) : "");
        if (!count) {
            return count.Error();
        }
        // Checked before the count is used as a size: a negative one would turn into a huge value,
        // and the upper bound keeps the sums below from overflowing.
        if (*count < 0 || std::size_t(*count) > text.Size()) {
            return Failure("Число строк заметки в строке " + std::to_string(countLine) +
                           " недопустимо: " + std::to_string(*count) + ".");
        }
        length = kNoteFrameLines + std::size_t(*count);
    }
    if (tagLine + length > text.Size()) {
        return Failure("Запись " + std::string(tags.open) + " в строке " + std::to_string(tagLine) +
                       " выходит за конец базы данных.");
    }
    return length;
}

// The positions come from the list taken before the loop, so visit must not insert or remove lines
// above records still to come.
void ForEachRecord(const DatabaseText& text, RecordKind kind,
                   const std::function<void(std::size_t tagLine)>& visit) {
    const std::shared_ptr<const TagIndex::TagLines> tags = TagLinesOf(text, kind);
    for (const std::size_t tagLine : *tags) {
        visit(tagLine);
    }
}

void ForEachRecordOf(const DatabaseText& text, const std::vector<RecordKind>& kinds,
                     const std::function<void(RecordKind kind, std::size_t tagLine)>& visit) {
    // The kinds' tag lines merged from the top: no two kinds share a line.
    struct Cursor {
        RecordKind kind;
        std::shared_ptr<const TagIndex::TagLines> lines;
        std::size_t next = 0;
    };
    std::vector<Cursor> cursors;
    std::array<bool, kRecordKinds.size()> wanted{};
    for (const RecordKind kind : kinds) {
        // A kind named twice gets one cursor; with two, each of its records would be visited
        // twice.
        if (!wanted[std::size_t(kind)]) {
            wanted[std::size_t(kind)] = true;
            cursors.push_back({kind, TagLinesOf(text, kind)});
        }
    }
    for (;;) {
        Cursor* first = nullptr;
        for (Cursor& cursor : cursors) {
            if (cursor.next < cursor.lines->size() &&
                (!first || (*cursor.lines)[cursor.next] < (*first->lines)[first->next])) {
                first = &cursor;
            }
        }
        if (!first) {
            return;
        }
        visit(first->kind, (*first->lines)[first->next++]);
    }
}

void EraseRanges(DatabaseText& text, const std::vector<LineRange>& ranges) {
    text.EraseRanges(ranges);
}

// Removes every record of the kind with this number and returns how many, 0 when there is none.
// The ranges are collected first and erased together, so the positions in tags stay right during
// the search and an error leaves the text as it was.
Result<int> DeleteRecord(DatabaseText& text, RecordKind kind, RecordNumber number) {
    std::shared_ptr<const TagIndex::KindTags> tags = text.Tags(std::size_t(kind));
    std::vector<LineRange> doomed;
    // The lines of a removed block are not looked at again: a tag line inside it is no block.
    std::size_t next = 0;
    for (std::size_t k = 0; k < tags->lines.size(); ++k) {
        const std::size_t i = tags->lines[k];
        if (i < next) {
            continue;
        }
        const std::optional<long long>& found = tags->numbers[k];
        if (!found) {
            return RecordNumberAt(text, i).Error();
        }
        if (*found != number) {
            continue;
        }
        const Result<std::size_t> length = BlockLength(text, kind, i);
        if (!length) {
            return length.Error();
        }
        doomed.push_back({i, *length});
        next = i + *length;
    }
    tags.reset();  // the text's own tag lines are then edited in place, not copied
    EraseRanges(text, doomed);
    return int(doomed.size());
}

// fields are the lines between the number and the closing tag, and their count is not checked
// here. A contact needs 23, which with the tag, number and closing tag make its fixed 26; a note's
// fields begin with its line count and title.
void AppendRecord(DatabaseText& text, RecordKind kind, RecordNumber number, const Lines& fields) {
    const BlockTags tags = TagsOf(kind);
    Lines block;
    block.reserve(fields.size() + 3);
    block.emplace_back(tags.open);
    block.push_back(std::to_string(number));
    block.insert(block.end(), fields.begin(), fields.end());
    block.emplace_back(tags.close);
    text.Append(block);
}

Result<RecordNumber> AppendNewRecord(DatabaseText& text, RecordKind kind, const Lines& fields,
                                     const std::filesystem::path& counterBase) {
    // The number is drawn before the text is touched, so a counter failure leaves the text
    // unchanged.
    const Result<RecordNumber> number = NextRecordNumber(counterBase);
    if (!number) {
        return number.Error();
    }
    AppendRecord(text, kind, *number, fields);
    return *number;
}

Result<RecordNumber> ReplaceRecord(DatabaseText& text, RecordKind kind, RecordNumber oldNumber,
                                   const Lines& fields, const std::filesystem::path& counterBase) {
    const Result<RecordNumber> number = NextRecordNumber(counterBase);
    if (!number) {
        return number.Error();
    }
    // This tests for an error, not for the count: when no record has oldNumber, the new one is
    // still appended.
    if (const Result<int> deleted = DeleteRecord(text, kind, oldNumber); !deleted) {
        return deleted.Error();
    }
    AppendRecord(text, kind, *number, fields);
    text.NoteRenumbered(oldNumber, *number);
    return *number;
}

// Copies the entries out, so the result does not depend on later edits of the text. An empty list
// gives no lines; a missing or unclosed one is an error.
Result<Lines> ReadListBlock(const DatabaseText& text, ListKind kind) {
    const Result<ListBounds> bounds = FindListBlock(text, kind);
    if (!bounds) {
        return bounds.Error();
    }
    const auto first = text.Lines().begin() + std::ptrdiff_t(bounds->open + 1);
    return Lines(first, text.Lines().begin() + std::ptrdiff_t(bounds->close));
}

Result<void> RewriteListBlock(DatabaseText& text, ListKind kind, const Lines& entries) {
    const Result<ListBounds> bounds = FindListBlock(text, kind);
    if (!bounds) {
        return bounds.Error();
    }
    text.Replace(bounds->open + 1, bounds->close - bounds->open - 1, entries);
    return {};
}

// Unlike RewriteListBlock, succeeds without a change when the text has no such list.
Result<void> SaveListNames(DatabaseText& text, ListKind kind, const Lines& names) {
    const BlockTags tags = TagsOf(kind);
    const TextLines lines = text.Lines();
    if (std::find(lines.begin(), lines.end(), tags.open) == lines.end()) {
        return {};
    }
    // A name equal to the closing tag would end the list early at the next reading, and the names
    // after it would fall outside the list.
    if (std::find(names.begin(), names.end(), tags.close) != names.end()) {
        return Refusal("Строка списка не может совпадать со служебной строкой " +
                       std::string(tags.close) + ".");
    }
    return RewriteListBlock(text, kind, names);
}

}  // namespace plendra
