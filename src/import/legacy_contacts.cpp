/*
 * Brings one contact file of an earlier release into the database text. ImportLegacyContact runs
 * the steps: FindDuplicateContact looks for the same person, a record number is drawn,
 * ReadLegacyContact turns the file into fields in record order, and WriteLegacyContact appends,
 * replaces or merges. Everything that reads or checks the file comes before the first write, so a
 * bad file leaves the text as it was. The structure check comes last, when the text has already
 * changed.
 */
#include "import/legacy_contacts.h"

#include "contacts/contact_record.h"
#include "storage/field_text.h"
#include "storage/integer_text.h"
#include "storage/line_file.h"
#include "storage/record_counter.h"
#include "storage/structure_check.h"

#include <utility>

namespace plendra {

std::string_view LegacyReleaseName(LegacyRelease release) {
    switch (release) {
        case LegacyRelease::V1_0To1_3:
            return "Plendra 1.0 - 1.3";
        case LegacyRelease::V2_0:
            return "Plendra 2.0";
        case LegacyRelease::V2_1:
            return "Plendra 2.1 - 2.1.01";
    }
    return {};
}

namespace {

constexpr std::size_t kLegacyFields = 21;
constexpr std::size_t kLegacyMainFieldLine = 21;

// Record line of legacy field k: the record's fields start after tag, number and main field.
constexpr std::size_t RecordLineOf(std::size_t field) {
    // Takes a legacy field index from 0 to 20; the result counts from the block's tag line, not
    // from the start of the text.
    return contact::kSurname + field;
}

// The legacy file lines of the import report their failures in the plain message box.
Error AsRefusal(Error error) {
    error.kind = ErrorKind::Refusal;
    return error;
}

}  // namespace

std::string MainFieldCodeOfLegacyLine(long long legacyLine) {
    const bool written =
        (legacyLine >= 2 && legacyLine <= 8) || (legacyLine >= 13 && legacyLine <= 16);
    return std::to_string(written ? legacyLine + 3 : (long long)contact::kDefaultMainField);
}

Result<LegacyContact> ReadLegacyContact(const Lines& lines, LegacyRelease release,
                                        const std::filesystem::path& file) {
    const std::size_t needed = release == LegacyRelease::V2_1 ? kLegacyFields + 1 : kLegacyFields;
    if (lines.size() < needed) {
        return TooFewLines(file, needed);
    }
    LegacyContact imported;
    for (std::size_t k = 0; k < kLegacyFields; ++k) {
        imported.fields[k] = lines[k];
    }
    // Done before the checks below, so that an error names the field by its place in the record,
    // not by its line in the file.
    if (release == LegacyRelease::V1_0To1_3) {
        // The first release wrote the first name before the surname.
        std::swap(imported.fields[0], imported.fields[1]);
    }
    // The lines go into the database text as they are: they pass the rules of every field line.
    for (std::size_t k = 0; k < kLegacyFields; ++k) {
        if (const Result<void> storable =
                CheckFieldLine(imported.fields[k], ContactFieldName(RecordLineOf(k)));
            !storable) {
            return ImportRefusal(storable.Error(), DisplayPath(file));
        }
    }
    if (release == LegacyRelease::V2_1) {
        const Result<long long> line = ParseInteger(lines[kLegacyMainFieldLine]);
        if (!line) {
            return Failure(line.Error().message + " (" + DisplayPath(file) + ", строка 22)");
        }
        imported.mainFieldCode = MainFieldCodeOfLegacyLine(*line);
    } else {
        imported.mainFieldCode = std::to_string(contact::kDefaultMainField);
    }
    return imported;
}

Result<std::optional<RecordNumber>> FindDuplicateContact(const DatabaseText& text,
                                                         std::string_view entry) {
    std::optional<RecordNumber> duplicate;
    std::optional<Error> failure;
    const TextLines lines = text.Lines();
    ForEachRecord(text, RecordKind::Contact, [&](std::size_t tagLine) {
        // The visitor has no way to end the walk, so after a failure it just returns for the
        // records left. A block cut off before its first name line is passed over.
        if (failure || tagLine + contact::kFirstName >= lines.size()) {
            return;
        }
        const std::string_view surname = lines[tagLine + contact::kSurname];
        const std::string_view firstName = lines[tagLine + contact::kFirstName];
        // The length test comes first and keeps the index of the blank inside entry. A surname of
        // 5 bytes and a first name of 3 need an entry of 9 bytes with the blank at index 5. Names
        // holding blanks can coincide: "A B" with "C" and "A" with "B C" both match "A B C".
        if (entry.size() == surname.size() + 1 + firstName.size() && entry.starts_with(surname) &&
            entry[surname.size()] == ' ' && entry.ends_with(firstName)) {
            const Result<RecordNumber> number = RecordNumberAt(text, tagLine);
            if (number) {
                duplicate = *number;
            } else {
                failure = number.Error();
            }
        }
    });
    if (failure) {
        return *failure;
    }
    return duplicate;
}

namespace {

// Fills the 21 fields of the contact at tagLine from imported: every empty existing field
// (keepExisting) or every field the import has a value for (otherwise).
void MergeFields(DatabaseText& text, std::size_t tagLine, const LegacyContact& imported,
                 bool keepExisting) {
    // Covers the 21 fields alone: the main field and the group of the existing contact stay as
    // they are.
    for (std::size_t k = 0; k < kLegacyFields; ++k) {
        const std::size_t line = tagLine + RecordLineOf(k);
        // With keepExisting an empty imported value can be taken too, but the next test then finds
        // both sides empty and writes nothing.
        const bool take = keepExisting ? text.Line(line).empty() : !imported.fields[k].empty();
        if (take && text.Line(line) != imported.fields[k]) {
            text.SetLine(line, imported.fields[k]);
        }
    }
}

Lines NewContactFields(const LegacyContact& imported) {
    Lines fields{imported.mainFieldCode};
    fields.insert(fields.end(), imported.fields.begin(), imported.fields.end());
    fields.emplace_back();  // no group
    return fields;
}

// Writes the contact read as mode says, with number for a new block.
Result<ImportOutcome> WriteLegacyContact(DatabaseText& text, const LegacyContact& imported,
                                         std::optional<RecordNumber> duplicate, RecordNumber number,
                                         DuplicateMode mode) {
    if (!duplicate) {
        AppendRecord(text, RecordKind::Contact, number, NewContactFields(imported));
        return ImportOutcome::Added;
    }
    switch (mode) {
        case DuplicateMode::Skip:
            return ImportOutcome::Skipped;
        case DuplicateMode::Replace: {
            // Deletion goes first, so that a failure there leaves no second block for the contact.
            // The replacement is a new block under the freshly drawn number.
            const Result<int> removed = DeleteContact(text, *duplicate);
            if (!removed) {
                return AsRefusal(removed.Error());
            }
            AppendRecord(text, RecordKind::Contact, number, NewContactFields(imported));
            // The contact it replaces is the same person: its identity stays with it.
            text.NoteRenumbered(*duplicate, number);
            return ImportOutcome::Replaced;
        }
        case DuplicateMode::KeepExisting:
        case DuplicateMode::PreferImported: {
            const Result<std::size_t> tagLine = FindContactLine(text, *duplicate);
            if (!tagLine) {
                return AsRefusal(tagLine.Error());
            }
            // MergeFields counts lines from the tag, so the whole block has to lie inside the
            // text.
            if (*tagLine + contact::kLines <= text.Size()) {
                MergeFields(text, *tagLine, imported, mode == DuplicateMode::KeepExisting);
            }
            return ImportOutcome::Merged;
        }
    }
    return ImportOutcome::Skipped;
}

}  // namespace

Result<ImportOutcome> ImportLegacyContact(DatabaseText& text, std::string_view entry,
                                          const std::filesystem::path& folder,
                                          LegacyRelease release, DuplicateMode mode,
                                          const std::filesystem::path& counterBase) {
    const Result<std::optional<RecordNumber>> duplicate = FindDuplicateContact(text, entry);
    if (!duplicate) {
        return AsRefusal(duplicate.Error());
    }
    // Drawn before the file is read, so an entry whose file turns out unreadable uses up a number
    // as well. This error keeps its own kind, while the other failures here become refusals.
    const Result<RecordNumber> number = NextRecordNumber(counterBase);
    if (!number) {
        return number.Error();
    }
    const std::filesystem::path file = LegacyRecordFile(folder, entry, kLegacyRecordExtension);
    const Result<Lines> lines = ReadLineFile(file);
    if (!lines) {
        return AsRefusal(lines.Error());
    }
    const Result<LegacyContact> imported = ReadLegacyContact(*lines, release, file);
    if (!imported) {
        return AsRefusal(imported.Error());
    }
    // Taken after all reading and right before the first write, so that the check below covers
    // just what this entry wrote.
    const DatabaseText::WriteMark mark = text.MarkWrites();
    const Result<ImportOutcome> outcome =
        WriteLegacyContact(text, *imported, *duplicate, *number, mode);
    if (!outcome) {
        return outcome;
    }
    if (const Result<void> sound = CheckImportedStructure(text, mark, DisplayPath(file)); !sound) {
        return AsRefusal(sound.Error());
    }
    return outcome;
}

}  // namespace plendra
