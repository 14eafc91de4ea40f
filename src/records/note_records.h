#pragma once

#include "storage/blocks.h"
#include "storage/database_text.h"
#include "storage/record_rows.h"
#include "storage/result.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plendra {

// A note block: "<note>", number, body line count N, title, N body lines, "</note>".
struct NoteContent {
    std::string title;
    Lines body;
};

// The note of the whole note block of length lines at tagLine (see ForEachWholeRecord).
NoteContent ReadNote(const DatabaseText& text, std::size_t tagLine, std::size_t length);

// Rows of the notes list in database order: title, record number.
RecordRows NoteRows(const DatabaseText& text);

// Header line 14: the notes list is sorted by title unless it says "0".
bool NotesListSorted(const DatabaseText& text);

// The first note with number; none when there is no such note. An error when a note block on
// the way has a number or a count that is no number, or runs past the end.
Result<std::optional<NoteContent>> FindNote(const DatabaseText& text, RecordNumber number);

// Every note in database order (the export reads them all); an error for a broken block.
Result<std::vector<NoteContent>> AllNotes(const DatabaseText& text);

// Removes every note block with number (N + 5 lines each); how many were removed.
Result<int> DeleteNote(DatabaseText& text, RecordNumber number);

// The editor's checks of the title and the whole body text: "Отсутствует заголовок", then
// "Отсутствует текст".
Result<void> ValidateNote(std::string_view title, std::string_view bodyText);

// Appends the note, or replaces the edited one; the new record number.
Result<RecordNumber> SaveNote(DatabaseText& text, std::optional<RecordNumber> edited,
                              const NoteContent& note, const std::filesystem::path& counterBase);

}  // namespace plendra
