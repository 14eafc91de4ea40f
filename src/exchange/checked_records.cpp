/*
 * Packs the field lines of imported records into one string and cuts them out again by the end
 * offset kept for each record.
 */
#include "exchange/checked_records.h"

#include <algorithm>

namespace plendra {

void CheckedRecords::Add(RecordKind kind, const Lines& fields, bool approximated, std::string uid) {
    for (const std::string& line : fields) {
        lines_ += '\n';
        lines_ += line;
    }
    records_.push_back({lines_.size(), kind, approximated});
    uids_.push_back(std::move(uid));
}

Lines CheckedRecords::Fields(std::size_t record) const {
    const std::size_t begin = record == 0 ? 0 : records_.at(record - 1).end;
    const std::size_t end = records_.at(record).end;
    Lines fields;
    // at stands on the line feed before a line. For one record "\nab\n\nc" the cuts are "ab", an
    // empty line and "c"; capping next at end stops the last line before the following record.
    for (std::size_t at = begin; at < end;) {
        const std::size_t next = std::min(lines_.find('\n', at + 1), end);
        fields.emplace_back(lines_, at + 1, next - at - 1);
        at = next;
    }
    return fields;
}

std::optional<RecordNumber> KnownNumber(const RecordIdentities& identities, RecordKind kind,
                                        const std::string& uid) {
    return uid.empty() ? std::nullopt : identities.NumberOf(kind, uid);
}

void NoteImportedUid(DatabaseText& text, RecordKind kind, RecordNumber number,
                     const std::string& uid) {
    if (!uid.empty()) {
        text.NoteIdentity(int(kind), number, uid);
    }
}

}  // namespace plendra
