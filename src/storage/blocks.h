#pragma once

#include "storage/database_text.h"
#include "storage/result.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

namespace plendra {

// The five kinds of record block and the three list blocks of the body.
enum class RecordKind { Contact, Note, Calendar, Link, Task };
enum class ListKind { Groups, Categories, Places };
inline constexpr std::array<RecordKind, 5> kRecordKinds = {RecordKind::Contact, RecordKind::Note,
                                                           RecordKind::Calendar, RecordKind::Link,
                                                           RecordKind::Task};
inline constexpr std::array<ListKind, 3> kListKinds = {ListKind::Groups, ListKind::Categories,
                                                       ListKind::Places};

using RecordNumber = std::int64_t;

struct BlockTags {
    std::string_view open;
    std::string_view close;
    // Lines of the whole block; 0 for a note, whose length is 5 plus the count at offset 2.
    std::size_t fixedLength;
};

BlockTags TagsOf(RecordKind kind);
BlockTags TagsOf(ListKind kind);

// The record kind whose opening tag line is line, if any.
std::optional<RecordKind> RecordKindOpenedBy(std::string_view line);

// The tag line that text equals, if any, among the eight opening tags (five record kinds, three
// lists): a field or list entry equal to one would be taken for the start of a block.
std::optional<std::string_view> MatchingTagLine(std::string_view text);

// Block operations every record kind uses. Scans go from line 0 over the lines that equal the
// kind's opening tag byte for byte: the text keeps its tag lines through every edit and undo
// (DatabaseText::TagLines), so that a scan reads only tag lines, also right after a change.

// The record number on the line after tagLine; the conversion error when it is not an integer
// (or the tag is the last line).
Result<RecordNumber> RecordNumberAt(const DatabaseText& text, std::size_t tagLine);

// The tag line of the first block of kind with number. A tag line of that kind whose next line
// is not a number stops the scan with the conversion error.
Result<std::optional<std::size_t>> FindRecord(const DatabaseText& text, RecordKind kind,
                                              RecordNumber number);

// Lines of the block starting at tagLine: the kind's fixed length, for a note 5 plus the count
// at offset 2. An error when the count is not a number or the block runs past the end.
Result<std::size_t> BlockLength(const DatabaseText& text, RecordKind kind, std::size_t tagLine);

// Calls visit with every line that equals the kind's opening tag, from the top.
void ForEachRecord(const DatabaseText& text, RecordKind kind,
                   const std::function<void(std::size_t tagLine)>& visit);

// Calls visit(kind, tagLine) with every line that equals the opening tag of one of kinds, from
// the top: one pass over the text for all of them.
void ForEachRecordOf(const DatabaseText& text, const std::vector<RecordKind>& kinds,
                     const std::function<void(RecordKind kind, std::size_t tagLine)>& visit);

// Removes the ranges, given from the top and not overlapping, as one edit: the lines after the
// first range move once, however many ranges there are.
void EraseRanges(DatabaseText& text, const std::vector<LineRange>& ranges);

// Removes every block of kind with number; returns how many. On an error (a number or note
// count that is no number, a block running past the end) nothing is removed.
Result<int> DeleteRecord(DatabaseText& text, RecordKind kind, RecordNumber number);

// Appends tag, number, fields and closing tag. fields are the lines from offset 2 to n-2 (for a
// note the count line first).
void AppendRecord(DatabaseText& text, RecordKind kind, RecordNumber number, const Lines& fields);

// Takes a number with NextRecordNumber(counterBase), then appends the block. On a counter error
// nothing is appended.
Result<RecordNumber> AppendNewRecord(DatabaseText& text, RecordKind kind, const Lines& fields,
                                     const std::filesystem::path& counterBase);

// Saving an edited record: a new number first, then the old blocks are deleted and the new one
// appended at the end; the record's identity goes to the new number (NoteRenumbered). On any
// error the text is unchanged (the counter may have moved on).
Result<RecordNumber> ReplaceRecord(DatabaseText& text, RecordKind kind, RecordNumber oldNumber,
                                   const Lines& fields, const std::filesystem::path& counterBase);

// The entries of a list block: the lines strictly between the first opening tag and the next
// closing tag. An error when the block is missing or not closed.
Result<Lines> ReadListBlock(const DatabaseText& text, ListKind kind);

// Replaces exactly the lines between the first opening tag and the next closing tag by entries;
// an empty list leaves the two tag lines. Nothing changes on an error.
Result<void> RewriteListBlock(DatabaseText& text, ListKind kind, const Lines& entries);

// The save of a list editor: names replace the lines between the block's opening tag and the
// next closing tag. A database without the block changes nothing; a name equal to the closing
// tag (it would end the list early) is refused, and a block that is never closed is an error
// (nothing after it is taken for its names); nothing changes then.
Result<void> SaveListNames(DatabaseText& text, ListKind kind, const Lines& names);

}  // namespace plendra
