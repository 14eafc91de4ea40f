/*
 * Keeps the UIDs of records in memory by record number and moves them to and from a text file
 * beside the database. Read parses the file into byNumber_, Set is the one place where an identity
 * is stored, and Write puts out only those that a sorted list from RecordsOf still bears out. The
 * reverse index byUid_ is derived from byNumber_ and may hold outdated entries, so NumberOf checks
 * a hit against byNumber_. After a save, SaveNotedIdentities runs the whole path: read, apply the
 * text's notes, write.
 */
#include "storage/record_identities.h"

#include "storage/atomic_write.h"
#include "storage/companion_file.h"
#include "storage/integer_text.h"
#include "storage/line_file.h"
#include "storage/line_splitter.h"

#include <openssl/rand.h>

#include <algorithm>
#include <array>
#include <stdexcept>

namespace plendra {
namespace {

// The kinds of records that travel to other programs, and the tags that name them in the file.
constexpr std::array<RecordKind, 3> kKindsWithIdentities = {RecordKind::Contact,
                                                            RecordKind::Calendar, RecordKind::Task};

std::string_view TagName(RecordKind kind) {
    std::string_view tag = TagsOf(kind).open;
    return tag.substr(1, tag.size() - 2);
}

// The comparison is exact, case included. A name outside the three kinds gives nullopt, and Read
// then passes the line over.
std::optional<RecordKind> KindNamed(std::string_view name) {
    for (const RecordKind kind : kKindsWithIdentities) {
        if (TagName(kind) == name) {
            return kind;
        }
    }
    return std::nullopt;
}

// The UID is the last field of a line, so a line break inside it would cut the line in two. Set
// applies this test to UIDs read from the file as well as to those from callers.
bool Storable(std::string_view uid) {
    return !uid.empty() && uid.find_first_of("\t\r\n") == std::string_view::npos;
}

}  // namespace

// Pairs sort by number and then by kind, the order that the binary searches in Write and
// ForgetStale rely on. Sorting also has to come before unique, which drops only neighbouring
// duplicates.
RecordsWithIdentities RecordsOf(const DatabaseText& text) {
    RecordsWithIdentities records;
    ForEachRecordOf(text, {kKindsWithIdentities.begin(), kKindsWithIdentities.end()},
                    [&](RecordKind kind, std::size_t tagLine) {
                        if (const Result<RecordNumber> number = RecordNumberAt(text, tagLine)) {
                            records.emplace_back(*number, kind);
                        }
                    });
    std::sort(records.begin(), records.end());
    records.erase(std::unique(records.begin(), records.end()), records.end());
    return records;
}

bool MayHaveIdentity(RecordKind kind) {
    return std::find(kKindsWithIdentities.begin(), kKindsWithIdentities.end(), kind) !=
           kKindsWithIdentities.end();
}

RecordIdentities RecordIdentities::Read(const std::filesystem::path& file, const DatabaseKey* key) {
    RecordIdentities identities;
    const auto take = [&identities](std::string_view line, std::size_t) {
        const std::size_t first = line.find('\t');
        const std::size_t second =
            first == std::string::npos ? std::string::npos : line.find('\t', first + 1);
        if (second == std::string::npos) {
            return;
        }
        const std::optional<long long> number = TryParseInteger(line.substr(0, first));
        const std::optional<RecordKind> kind =
            KindNamed(line.substr(first + 1, second - first - 1));
        // Numbers below 1 are refused. When two lines bear the same number, the later one replaces
        // the earlier in Set.
        if (number && *number > 0 && kind) {
            identities.Set(*kind, *number, std::string(line.substr(second + 1)));
        }
    };
    // A piece at a time: the file, of a line per record, is never held whole beside them.
    LineSplitter lines;
    const Result<void> read =
        ReadCompanionFileInPieces(file, key, std::size_t(1) << 16, [&](std::string_view piece) {
            lines.Add(piece, take);
            return true;
        });
    if (!read) {
        // Pieces taken before the failure may already have filled identities; an empty object is
        // returned rather than that partial set.
        return {};
    }
    lines.Finish(take);
    return identities;
}

Result<void> RecordIdentities::Write(const std::filesystem::path& file, const DatabaseText& text,
                                     const DatabaseKey* key) const {
    return Write(file, RecordsOf(text), key);
}

Result<void> RecordIdentities::Write(const std::filesystem::path& file,
                                     const RecordsWithIdentities& records,
                                     const DatabaseKey* key) const {
    // The identities of records that are gone are left out as the lines are written, without
    // a copy of the identities to forget them in.
    std::string bytes;
    for (const auto& [number, identity] : byNumber_) {
        // The records must be sorted by number and then kind, as RecordsOf returns them; in a list
        // in another order the search could miss a record and its identity would be left out. The
        // kind is part of the key, so a number now used by another kind of record does not match.
        if (std::binary_search(records.begin(), records.end(), std::pair(number, identity.kind))) {
            bytes += std::to_string(number) + "\t" + std::string(TagName(identity.kind)) + "\t" +
                     identity.uid + "\r\n";
        }
    }
    return WriteCompanionFile(file, bytes, key);
}

std::optional<std::string> RecordIdentities::UidOf(RecordKind kind, RecordNumber number) const {
    const auto found = byNumber_.find(number);
    if (found == byNumber_.end() || found->second.kind != kind) {
        return std::nullopt;
    }
    return found->second.uid;
}

// A new UID lives only in this object until Write is called. If the number is held by a record of
// another kind, UidOf finds nothing and Set replaces that identity.
std::string RecordIdentities::UidOrNew(RecordKind kind, RecordNumber number) {
    if (std::optional<std::string> uid = UidOf(kind, number)) {
        return *uid;
    }
    std::string uid = NewUuid();
    Set(kind, number, uid);
    return uid;
}

std::optional<RecordNumber> RecordIdentities::NumberOf(RecordKind kind,
                                                       std::string_view uid) const {
    // The method is const but fills the mutable index on its first call, so threads sharing one
    // object need a lock around it. Numbers are walked in ascending order: of two records of one
    // kind with the same UID, the higher number stays in the index.
    if (!byUidMade_) {
        for (const auto& [number, identity] : byNumber_) {
            byUid_[{identity.kind, identity.uid}] = number;
        }
        byUidMade_ = true;
    }
    const auto found = byUid_.find(std::pair(kind, std::string(uid)));
    // Set leaves the old index entry behind when a number gets another UID. If record 5 goes from
    // UID a to b, the index still leads from a to 5, but UidOf gives b, so a is reported as not
    // found.
    if (found == byUid_.end() || UidOf(kind, found->second) != uid) {
        return std::nullopt;
    }
    return found->second;
}

void RecordIdentities::ForgetStale(const DatabaseText& text) {
    ForgetStale(RecordsOf(text));
}

void RecordIdentities::ForgetStale(const RecordsWithIdentities& records) {
    for (auto at = byNumber_.begin(); at != byNumber_.end();) {
        if (!std::binary_search(records.begin(), records.end(),
                                std::pair(at->first, at->second.kind))) {
            if (byUidMade_) {
                // The index entry goes first, because its key is read from the element that the
                // next erase destroys.
                byUid_.erase({at->second.kind, at->second.uid});
            }
            at = byNumber_.erase(at);
        } else {
            ++at;
        }
    }
}

void RecordIdentities::Set(RecordKind kind, RecordNumber number, std::string uid) {
    if (Storable(uid)) {
        // The index is kept up to date only once it exists; before that, NumberOf will build it
        // from byNumber_. It is updated first because uid is moved away below.
        if (byUidMade_) {
            byUid_[{kind, uid}] = number;
        }
        byNumber_[number] = {kind, std::move(uid)};
    }
}

// Notes are applied in their listed order, so 5 to 8 followed by 8 to 9 leaves the identity at 9.
// A note with from 0 brings its own kind and UID; any other takes both from the identity stored
// under the old number, and does nothing if there is none.
bool RecordIdentities::TakeNotes(const DatabaseText& text) {
    bool changed = false;
    for (const DatabaseText::IdentityNote& note : text.IdentityNotes()) {
        if (note.from == 0) {
            Set(RecordKind(note.kind), note.to, note.uid);
            changed = true;
        } else if (const auto found = byNumber_.find(note.from); found != byNumber_.end()) {
            // A copy, since erasing the element would leave a reference to it dangling.
            const Identity identity = found->second;
            byNumber_.erase(found);
            Set(identity.kind, note.to, identity.uid);
            changed = true;
        }
    }
    return changed;
}

std::filesystem::path IdentitiesPath(const std::filesystem::path& databaseFile) {
    std::filesystem::path ids = databaseFile;
    ids.replace_extension(".ids");
    return ids;
}

void SaveNotedIdentities(const DatabaseText& text, const std::filesystem::path& databaseFile,
                         const DatabaseKey* key) {
    if (text.IdentityNotes().empty()) {
        return;
    }
    const std::filesystem::path file = IdentitiesPath(databaseFile);
    // An edit of a record without an identity leaves the file alone (or without one).
    RecordIdentities identities = RecordIdentities::Read(file, key);
    // The notes must be taken before Write: it filters by the numbers now in the text, and an
    // identity still under its old number would be dropped.
    if (identities.TakeNotes(text)) {
        (void)identities.Write(file, text, key);
    }
}

std::string NewUuid() {
    std::array<unsigned char, 16> bytes{};
    // RAND_bytes returns 1 only on success. The exception leaves UidOrNew before it stores
    // anything.
    if (RAND_bytes(bytes.data(), int(bytes.size())) != 1) {
        throw std::runtime_error("no random bytes for a UID");
    }
    // The low four bits stay random and the high four become 4: 0xA7 turns into 0x47. In byte 8
    // the top two bits become 10, so 0xFF turns into 0xBF.
    bytes[6] = (bytes[6] & 0x0F) | 0x40;  // version 4
    bytes[8] = (bytes[8] & 0x3F) | 0x80;  // the variant of RFC 9562
    constexpr char kDigits[] = "0123456789abcdef";
    std::string uuid;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Hyphens before bytes 4, 6, 8 and 10 give groups of 8, 4, 4, 4 and 12 digits, 36
        // characters in all.
        if (i == 4 || i == 6 || i == 8 || i == 10) {
            uuid += '-';
        }
        uuid += kDigits[bytes[i] >> 4];
        uuid += kDigits[bytes[i] & 0x0F];
    }
    return uuid;
}

}  // namespace plendra
