#pragma once

#include "storage/blocks.h"
#include "storage/database_text.h"
#include "storage/record_identities.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace plendra {

// The records of an imported file, read and checked, held until they are appended: their field
// lines in one buffer, each after a line feed, which no checked line holds, so that a file of
// many records costs about what their text does instead of a string per line.
class CheckedRecords {
  public:
    // uid: the identity the file gives the record, empty without one.
    void Add(RecordKind kind, const Lines& fields, bool approximated = false, std::string uid = {});

    std::size_t Size() const { return records_.size(); }
    RecordKind Kind(std::size_t record) const { return records_.at(record).kind; }
    // Whether its file's form had to be changed to fit (a recurrence the repeat codes lack).
    bool Approximated(std::size_t record) const { return records_.at(record).approximated; }
    Lines Fields(std::size_t record) const;
    const std::string& Uid(std::size_t record) const { return uids_.at(record); }

  private:
    struct Record {
        std::size_t end;  // of its lines in lines_
        RecordKind kind;
        bool approximated;
    };
    std::string lines_;
    std::vector<Record> records_;
    std::vector<std::string> uids_;
};

// The record of kind the database has with uid (an import of it updates that record); none
// for a record without a UID or with one not seen before.
std::optional<RecordNumber> KnownNumber(const RecordIdentities& identities, RecordKind kind,
                                        const std::string& uid);

// Notes the UID a new record came with, when it came with one.
void NoteImportedUid(DatabaseText& text, RecordKind kind, RecordNumber number,
                     const std::string& uid);

}  // namespace plendra
