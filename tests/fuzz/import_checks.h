#pragma once

// What every import into the database text must hold, whatever file it reads: it runs as one
// saved change, as the windows run it, and afterwards
// - a refused import left the text and the saved file byte for byte as they were;
// - an accepted one added exactly the records it reports, appended at the end, and the list
//   entries they bring, appended to their lists, and nothing else;
// - no line holds a CR or LF, and the structure check finds nothing in a text it found sound;
// - the saved file reads back as the same lines;
// - the door of field text refused what could not be stored, so that the structure check of
//   what an import wrote never had to.

#include "fuzz_check.h"
#include "storage/blocks.h"
#include "storage/database_file.h"
#include "storage/field_text.h"
#include "storage/integer_text.h"
#include "storage/record_counter.h"
#include "storage/saved_change.h"
#include "storage/structure_check.h"
#include "storage/user_database.h"
#include "support/empty_database.h"
#include "support/folder_files.h"

#include <array>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <string_view>

namespace plendra::fuzz {

// The records an import reports it added, by RecordKind.
using AddedRecords = std::array<std::size_t, kRecordKinds.size()>;

// A sound database: the header, the three lists with a name each, a contact, a calendar entry
// and a task numbered 1 to 3.
inline DatabaseText SoundDatabase() {
    DatabaseText text = test::EmptyDatabase({{"Friends"}, {"Work"}, {"Office"}});
    Lines contact(24);
    contact[0] = "6";
    contact[1] = "Surname";
    contact[2] = "Name";
    AppendRecord(text, RecordKind::Contact, 1, contact);
    AppendRecord(
        text, RecordKind::Calendar, 2,
        {"1", "1", "2026", "", "", "Entry", "", "", "", "", "n", "", "", "0", "1", "1", "2026"});
    AppendRecord(text, RecordKind::Task, 3, {"1.High", "Task", "1", "1", "2026", "0"});
    return text;
}

// The user whose file the saves write.
inline constexpr std::string_view kUser = "fuzz";

// Makes folder a program folder with the counter at 100 and text saved as the user's file.
inline void PrepareFolder(const std::filesystem::path& folder, const DatabaseText& text) {
    std::filesystem::remove_all(folder);
    test::PutFile(CounterPath(folder), "100\r\n");
    FUZZ_CHECK(SaveDatabase(text, kUser, folder).Ok());
}

// The lines of the user's saved file.
inline Lines SavedLines(const std::filesystem::path& folder) {
    const Result<DecodedText> read = ReadDatabaseText(UserDatabasePath(folder, kUser));
    FUZZ_CHECK(read.Ok() && read->ok);
    return read->text.Lines().Copy();
}

// Whether after is before with entries added at the end of its lists and whole records of the
// kinds and counts of added appended at the end, each with a number from the counter.
inline bool GainedExactly(const Lines& before, const Lines& after, const AddedRecords& added) {
    std::size_t tail = 0;
    for (std::size_t kind = 0; kind < kRecordKinds.size(); ++kind) {
        FUZZ_CHECK(kRecordKinds[kind] != RecordKind::Note || added[kind] == 0);
        tail += added[kind] * TagsOf(kRecordKinds[kind]).fixedLength;
    }
    if (after.size() < before.size() + tail) {
        return false;
    }
    // The head: before, with new entries in front of a list's closing line.
    const std::size_t headEnd = after.size() - tail;
    std::size_t j = 0;
    std::string_view openList;
    std::set<std::string> listed;  // the entries of the open list, those added too
    for (std::size_t i = 0; i < before.size(); ++i) {
        if (const std::optional<std::string_view> open = MatchingTagLine(before[i]);
            open && !RecordKindOpenedBy(*open)) {
            openList = *open;
            listed.clear();
        } else if (!openList.empty()) {
            listed.insert(before[i]);
        }
        for (const ListKind kind : kListKinds) {
            if (openList == TagsOf(kind).open && before[i] == TagsOf(kind).close) {
                while (j < headEnd && after[j] != before[i]) {
                    if (!CheckFieldLine(after[j]) || !listed.insert(after[j]).second) {
                        return false;
                    }
                    ++j;
                }
                openList = {};
            }
        }
        if (j >= headEnd || after[j] != before[i]) {
            return false;
        }
        ++j;
    }
    if (j != headEnd) {
        return false;
    }
    // The tail: whole blocks.
    AddedRecords found{};
    for (std::size_t at = headEnd; at < after.size();) {
        const std::optional<RecordKind> kind = RecordKindOpenedBy(after[at]);
        if (!kind) {
            return false;
        }
        const BlockTags tags = TagsOf(*kind);
        if (at + tags.fixedLength > after.size() ||
            after[at + tags.fixedLength - 1] != tags.close ||
            TryParseInteger(after[at + 1]).value_or(0) <= 100) {
            return false;
        }
        ++found[std::size_t(*kind)];
        at += tags.fixedLength;
    }
    return found == added;
}

// What an accepted import may have made of the lines before: GainedExactly, unless the import
// also changes records in place.
using GainCheck =
    std::function<bool(const Lines& before, const Lines& after, const AddedRecords& added)>;

// Runs import on text as the windows run it, saved into folder (made by PrepareFolder), and
// checks what every import must hold. import returns the records it added, or its error.
inline void CheckImport(DatabaseText& text, const std::filesystem::path& folder,
                        const std::function<Result<AddedRecords>(DatabaseText&)>& import,
                        const GainCheck& gained = GainedExactly) {
    const Lines before = text.Lines().Copy();
    const bool sound = CheckStructure(text).problems.empty();
    const DatabaseSaver save = [&folder](const DatabaseText& changed) {
        return SaveDatabase(changed, kUser, folder);
    };
    const Result<AddedRecords> added = ChangeAndSave(text, save, import);
    if (!added) {
        FUZZ_CHECK(!added.Error().message.empty());
        FUZZ_CHECK(added.Error().message.rfind("Содержимое файла", 0) == std::string::npos);
        FUZZ_CHECK(text.Lines() == before);
        FUZZ_CHECK(SavedLines(folder) == before);
        return;
    }
    const Lines after = text.Lines().Copy();
    for (const std::string& line : after) {
        FUZZ_CHECK(line.find_first_of("\r\n") == std::string::npos);
    }
    FUZZ_CHECK(!sound || CheckStructure(text).problems.empty());
    FUZZ_CHECK(gained(before, after, *added));
    FUZZ_CHECK(SavedLines(folder) == after);
}

}  // namespace plendra::fuzz
