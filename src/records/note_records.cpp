/*
 * Reads, checks and writes note records, whose length varies with the body. NoteAt cuts title and
 * body out of a block whose length the shared record functions have worked out, while NoteRows
 * needs the titles alone and does without the lengths. SaveNote builds the fields in stored order,
 * with the line count derived from the body.
 */
#include "records/note_records.h"

#include "records/record_reading.h"
#include "records/record_save.h"
#include "storage/header_block.h"

namespace plendra {

namespace {

constexpr std::size_t kTitleOffset = 3;
constexpr std::size_t kBodyOffset = 4;

NoteContent NoteAt(TextLines lines, std::size_t tagLine, std::size_t length) {
    const auto bodyBegin = lines.begin() + std::ptrdiff_t(tagLine + kBodyOffset);
    const auto bodyEnd = lines.begin() + std::ptrdiff_t(tagLine + length - 1);
    return {lines[tagLine + kTitleOffset], Lines(bodyBegin, bodyEnd)};
}

}  // namespace

NoteContent ReadNote(const DatabaseText& text, std::size_t tagLine, std::size_t length) {
    return NoteAt(text.Lines(), tagLine, length);
}

RecordRows NoteRows(const DatabaseText& text) {
    RecordRows rows;
    ReserveRows(rows, text, RecordKind::Note, 1, 48);
    const TextLines lines = text.Lines();
    ForEachRecordFetchedAhead(text, RecordKind::Note, kTitleOffset + 1, [&](std::size_t tagLine) {
        // The walk does not ask for whole blocks, so a tag may stand too near the end of the text
        // to have a title; such a note gets no row.
        if (tagLine + kTitleOffset < lines.size()) {
            rows.Add({lines[tagLine + kTitleOffset]}, lines[tagLine + 1]);
        }
    });
    return rows;
}

bool NotesListSorted(const DatabaseText& text) {
    // A text too short to have the line counts as sorted, and the size test keeps Line within
    // range.
    return !(text.Size() > header::kSortNotes && text.Line(header::kSortNotes) == "0");
}

Result<std::optional<NoteContent>> FindNote(const DatabaseText& text, RecordNumber number) {
    return FindContent(text, RecordKind::Note, number, NoteAt);
}

Result<std::vector<NoteContent>> AllNotes(const DatabaseText& text) {
    return AllContents(text, RecordKind::Note, NoteAt);
}

Result<int> DeleteNote(DatabaseText& text, RecordNumber number) {
    return DeleteRecord(text, RecordKind::Note, number);
}

Result<void> ValidateNote(std::string_view title, std::string_view bodyText) {
    if (title.empty()) {
        return Refusal("Отсутствует заголовок");
    }
    if (bodyText.empty()) {
        return Refusal("Отсутствует текст");
    }
    return {};
}

Result<RecordNumber> SaveNote(DatabaseText& text, std::optional<RecordNumber> edited,
                              const NoteContent& note, const std::filesystem::path& counterBase) {
    Lines fields;
    // Two more than the body: the line count and the title.
    fields.reserve(note.body.size() + 2);
    // The count is taken from the body itself, so it matches the lines that follow; readers depend
    // on it to find the block's end.
    fields.push_back(std::to_string(note.body.size()));
    fields.push_back(note.title);
    fields.insert(fields.end(), note.body.begin(), note.body.end());
    return SaveRecord(text, RecordKind::Note, edited, fields, counterBase);
}

}  // namespace plendra
