#pragma once

// The import of one entry of an earlier release's contacts folder, checked by the rules of
// import_checks.h: an added or replacing contact is one whole block at the end, a merge
// changes only field lines of the contact it merges into, a skipped entry nothing.

#include "contacts/contact_record.h"
#include "import/legacy_contacts.h"
#include "import_checks.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string_view>

namespace plendra::fuzz {

// Whether after differs from before only in the field lines (offsets 3 to 23) of contact
// blocks of before.
inline bool ChangedOnlyContactFields(const Lines& before, const Lines& after) {
    if (before.size() != after.size()) {
        return false;
    }
    for (std::size_t i = 0; i < before.size(); ++i) {
        if (before[i] == after[i]) {
            continue;
        }
        bool inFields = false;
        for (std::size_t offset = contact::kFirstField; offset < contact::kGroup && !inFields;
             ++offset) {
            inFields = i >= offset && before[i - offset] == TagsOf(RecordKind::Contact).open;
        }
        if (!inFields) {
            return false;
        }
    }
    return true;
}

inline void CheckLegacyImport(DatabaseText& text, const std::filesystem::path& programFolder,
                              std::string_view entry, const std::filesystem::path& folder,
                              LegacyRelease release, DuplicateMode mode) {
    std::optional<ImportOutcome> outcome;
    const auto import = [&](DatabaseText& changed) -> Result<AddedRecords> {
        const Result<ImportOutcome> imported =
            ImportLegacyContact(changed, entry, folder, release, mode, programFolder);
        if (!imported) {
            return imported.Error();
        }
        outcome = *imported;
        AddedRecords added{};
        const bool appended =
            *imported == ImportOutcome::Added || *imported == ImportOutcome::Replaced;
        added[std::size_t(RecordKind::Contact)] = appended ? 1 : 0;
        return added;
    };
    const auto gained = [&](const Lines& before, const Lines& after, const AddedRecords& added) {
        switch (*outcome) {
            case ImportOutcome::Added:
                return GainedExactly(before, after, added);
            case ImportOutcome::Skipped:
                return after == before;
            case ImportOutcome::Merged:
                return ChangedOnlyContactFields(before, after);
            case ImportOutcome::Replaced:
                // The duplicate's blocks went, the new one is last.
                return after.size() <= before.size() &&
                       GainedExactly(Lines(after.begin(), after.end() - contact::kLines), after,
                                     added);
        }
        return false;
    };
    CheckImport(text, programFolder, import, gained);
}

}  // namespace plendra::fuzz
