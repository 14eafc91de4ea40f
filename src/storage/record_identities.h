#pragma once

#include "storage/blocks.h"
#include "storage/database_text.h"
#include "storage/encrypted_file.h"
#include "storage/result.h"

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace plendra {

// The number and kind of every record a text holds that may have an identity (contacts,
// calendar entries and tasks whose number line is an integer), sorted.
using RecordsWithIdentities = std::vector<std::pair<RecordNumber, RecordKind>>;
RecordsWithIdentities RecordsOf(const DatabaseText& text);
// Whether records of kind may have identities.
bool MayHaveIdentity(RecordKind kind);

// The identities (UIDs) of the contacts, calendar entries and tasks that went to or came from
// another program, kept beside the user's database in db/<name>.ids, never inside its text:
// one line a record, "number<TAB>tag<TAB>UID" (tag as in the record's opening tag line, without
// the brackets). An identity lasts for the record's life: an edit gives the record a new
// number, and the change that does so carries the identity over (DatabaseText::NoteRenumbered).
// A lost or stale file costs identities, never records: a line whose record is gone or of
// another kind is ignored, and a record without an identity gets a new one.
class RecordIdentities {
  public:
    // The identities of the file; none when it is missing or cannot be read, lines that are
    // not identities passed over. key: the database's, whose form the file takes
    // (storage/companion_file.h).
    static RecordIdentities Read(const std::filesystem::path& file,
                                 const DatabaseKey* key = nullptr);

    // Replaces the file atomically, private to its owner, with the identities of records the
    // text still holds (of a text read in pieces: of records), encrypted under key when the
    // database is.
    Result<void> Write(const std::filesystem::path& file, const DatabaseText& text,
                       const DatabaseKey* key = nullptr) const;
    Result<void> Write(const std::filesystem::path& file, const RecordsWithIdentities& records,
                       const DatabaseKey* key = nullptr) const;

    // The UID of the record of kind with number, when it has one.
    std::optional<std::string> UidOf(RecordKind kind, RecordNumber number) const;
    // The UID of the record, minted now (a random UUID of version 4) when it has none.
    std::string UidOrNew(RecordKind kind, RecordNumber number);
    // The number of the record of kind with uid.
    std::optional<RecordNumber> NumberOf(RecordKind kind, std::string_view uid) const;
    // Forgets the identities of records text no longer holds (or holds as another kind).
    void ForgetStale(const DatabaseText& text);
    void ForgetStale(const RecordsWithIdentities& records);

    // Gives the record uid; a UID no line can hold (a tab, a line break, empty) is not kept.
    void Set(RecordKind kind, RecordNumber number, std::string uid);
    // What the change of text noted: the identities it gave, and those it carried from a
    // record's old number to its new one. Whether that changed any.
    bool TakeNotes(const DatabaseText& text);

    bool Empty() const { return byNumber_.empty(); }

  private:
    struct Identity {
        RecordKind kind;
        std::string uid;
    };
    std::map<RecordNumber, Identity> byNumber_;
    // Made when first asked for, by an import: an export never asks, and the index would
    // double what the identities weigh.
    mutable std::map<std::pair<RecordKind, std::string>, RecordNumber, std::less<>> byUid_;
    mutable bool byUidMade_ = false;
};

// db/<name>.ids beside the user database file db/<name>.tdb.
std::filesystem::path IdentitiesPath(const std::filesystem::path& databaseFile);

// After a save of text to databaseFile (encrypted under key when there is one): the
// identities its change noted, written to the file beside it in the same form. Its failure is
// no failure of the save: the records are saved, only identities may be lost.
void SaveNotedIdentities(const DatabaseText& text, const std::filesystem::path& databaseFile,
                         const DatabaseKey* key = nullptr);

// A random UUID of version 4 (RFC 9562), in lower case.
std::string NewUuid();

}  // namespace plendra
