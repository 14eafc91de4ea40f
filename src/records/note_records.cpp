#include "records/note_records.h"

#include "records/record_save.h"
#include "storage/header_block.h"

namespace plendra {

namespace {

constexpr std::size_t kTitleOffset = 3;
constexpr std::size_t kBodyOffset = 4;

// The note whose block starts at tagLine; its length is checked first.
Result<NoteContent> NoteAt(const DatabaseText& text, std::size_t tagLine) {
    const Result<std::size_t> length = BlockLength(text, RecordKind::Note, tagLine);
    if (!length) {
        return length.error();
    }
    const Lines& lines = text.lines();
    const auto bodyBegin = lines.begin() + std::ptrdiff_t(tagLine + kBodyOffset);
    const auto bodyEnd = lines.begin() + std::ptrdiff_t(tagLine + *length - 1);
    return NoteContent{lines[tagLine + kTitleOffset], Lines(bodyBegin, bodyEnd)};
}

}  // namespace

std::vector<RecordRow> NoteRows(const DatabaseText& text) {
    std::vector<RecordRow> rows;
    const Lines& lines = text.lines();
    ForEachRecord(text, RecordKind::Note, [&](std::size_t tagLine) {
        if (tagLine + kTitleOffset < lines.size()) {
            rows.push_back({{lines[tagLine + kTitleOffset]}, lines[tagLine + 1]});
        }
    });
    return rows;
}

bool NotesListSorted(const DatabaseText& text) {
    return !(text.size() > header::kSortNotes && text.line(header::kSortNotes) == "0");
}

Result<std::optional<NoteContent>> FindNote(const DatabaseText& text, RecordNumber number) {
    const Result<std::optional<std::size_t>> tagLine = FindRecord(text, RecordKind::Note, number);
    if (!tagLine) {
        return tagLine.error();
    }
    if (!*tagLine) {
        return std::optional<NoteContent>();
    }
    Result<NoteContent> note = NoteAt(text, **tagLine);
    if (!note) {
        return note.error();
    }
    return std::optional<NoteContent>(std::move(note).value());
}

Result<std::vector<NoteContent>> AllNotes(const DatabaseText& text) {
    std::vector<NoteContent> notes;
    std::optional<Error> failure;
    ForEachRecord(text, RecordKind::Note, [&](std::size_t tagLine) {
        if (failure) {
            return;
        }
        Result<NoteContent> note = NoteAt(text, tagLine);
        if (note) {
            notes.push_back(std::move(note).value());
        } else {
            failure = note.error();
        }
    });
    if (failure) {
        return *failure;
    }
    return notes;
}

Result<int> DeleteNote(DatabaseText& text, RecordNumber number) {
    return DeleteRecord(text, RecordKind::Note, number);
}

Result<void> ValidateNote(std::string_view title, std::string_view bodyText) {
    if (title.empty()) {
        return Error{"Отсутствует заголовок"};
    }
    if (bodyText.empty()) {
        return Error{"Отсутствует текст"};
    }
    return {};
}

Result<RecordNumber> SaveNote(DatabaseText& text, std::optional<RecordNumber> edited,
                              const NoteContent& note, const std::filesystem::path& counterBase) {
    Lines fields;
    fields.reserve(note.body.size() + 2);
    fields.push_back(std::to_string(note.body.size()));
    fields.push_back(note.title);
    fields.insert(fields.end(), note.body.begin(), note.body.end());
    return SaveRecord(text, RecordKind::Note, edited, fields, counterBase);
}

}  // namespace plendra
