// A server's item body of any bytes, read as a sync reads it: its UID, title and fields, the
// conflict copy made of it, a local edit merged into it as the last body the server sent, and
// its import into a sound database as step 3 writes it. What the sync relies on holds:
// - the hash of a body is the hash of its fields, and of the record its import writes;
// - a body a conflict keeps imports as a record again, under the copy's UID;
// - an upload merged into any last body imports as the record it was made of;
// - the import leaves a text whose structure is sound and whose lines hold no line end.
// A calendar body with control characters no calendar may hold is read differently by the
// calendar parser and by the lines a copy and the import cut: for it, the copy's UID and the
// imported record's hash are not checked.
//
// Input: one byte, the kind the body is read as (its two low bits: event, task, contact; a
// calendar's item is imported as the kind of its first record) and whether the item replaces a
// record edited on both sides (bit 2), then the body.

#include "fuzz_check.h"
#include "scratch_folder.h"
#include "support/sync_records.h"

#include "storage/record_counter.h"
#include "storage/saved_change.h"
#include "storage/structure_check.h"
#include "sync/item_bodies.h"
#include "sync/sync_run.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace {

using namespace plendra;

constexpr std::string_view kCalendar = "http://127.0.0.1/anna/plendra/";
constexpr std::string_view kBook = "http://127.0.0.1/anna/contacts/";

struct Synced {
    ItemKind kind;
    RecordNumber number;
    const char* uid;
};
constexpr Synced kRecords[] = {{ItemKind::Event, test::kEntryNumber, "uid-event"},
                               {ItemKind::Task, test::kTaskNumber, "uid-task"},
                               {ItemKind::Contact, test::kContactNumber, "uid-card"}};

// The exports write local times in the zone the import reads them in.
const bool kZoneSet = [] {
    setenv("TZ", std::string(test::kSyncZone).c_str(), 1);
    tzset();
    return true;
}();

std::string RecordHash(const DatabaseText& text, ItemKind kind, RecordNumber number) {
    return FieldHash(kind, RecordFields(text, kind, number).value());
}

bool HoldsRecordWithHash(const DatabaseText& text, ItemKind kind, const std::string& hash) {
    bool found = false;
    ForEachRecord(text, RecordKindOf(kind), [&](std::size_t tagLine) {
        const Result<RecordNumber> number = RecordNumberAt(text, tagLine);
        found = found || (number && RecordHash(text, kind, *number) == hash);
    });
    return found;
}

// Whether body holds a control character no calendar may hold (all but the tab, and CR only
// before LF), where the calendar parser and the lines of a body part ways.
bool HasStrayControl(std::string_view body) {
    for (std::size_t at = 0; at < body.size(); ++at) {
        const auto byte = static_cast<unsigned char>(body[at]);
        const bool lineEnd =
            byte == '\n' || (byte == '\r' && at + 1 < body.size() && body[at + 1] == '\n');
        if ((byte < 0x20 && byte != '\t' && !lineEnd) || byte == 0x7F) {
            return true;
        }
    }
    return false;
}

void CheckReading(ItemKind kind, std::string_view body) {
    (void)BodyUid(kind, body);
    FUZZ_CHECK(!BodyTitle(kind, body).empty());
    const Result<Lines> fields = BodyFields(kind, body, test::kSyncToday);
    const std::optional<std::string> hash = BodyFieldHash(kind, body, test::kSyncToday);
    FUZZ_CHECK(fields.Ok() == hash.has_value());
    if (!fields) {
        FUZZ_CHECK(!fields.Error().message.empty());
        return;
    }
    FUZZ_CHECK(*hash == FieldHash(kind, *fields));
    const std::string copy = ConflictCopyBody(kind, body, "conflict-copy", test::kSyncToday);
    FUZZ_CHECK(BodyFields(kind, copy, test::kSyncToday).Ok());
    if (kind == ItemKind::Contact || !HasStrayControl(body)) {
        FUZZ_CHECK(BodyUid(kind, copy) == "conflict-copy");
    }
}

void CheckUpload(const DatabaseText& text, std::string_view last) {
    for (const Synced& record : kRecords) {
        const Result<std::string> body =
            UploadBody(text, record.kind, record.number, record.uid, last, test::kSyncZone);
        FUZZ_CHECK(body.Ok());
        FUZZ_CHECK(BodyFieldHash(record.kind, *body, test::kSyncToday) ==
                   RecordHash(text, record.kind, record.number));
        FUZZ_CHECK(BodyUid(record.kind, *body) == record.uid);
    }
}

void CheckImport(DatabaseText& text, ItemKind kind, std::string_view body, bool conflict,
                 const std::filesystem::path& folder) {
    std::filesystem::create_directories(CounterPath(folder).parent_path());
    std::ofstream(CounterPath(folder), std::ios::binary | std::ios::trunc) << "100\r\n";
    RecordIdentities identities;
    LocalChanges local;
    for (const Synced& record : kRecords) {
        identities.Set(RecordKindOf(record.kind), record.number, record.uid);
        local.items.push_back(
            LocalItem{.uid = record.uid,
                      .kind = record.kind,
                      .number = record.number,
                      .field_hash = RecordHash(text, record.kind, record.number)});
    }
    IncomingItem item{std::string(kind == ItemKind::Contact ? kBook : kCalendar),
                      "/anna/item",
                      "\"1\"",
                      kind,
                      BodyUid(kind, body),
                      std::string(body),
                      {},
                      {}};
    if (conflict) {
        item.conflict_copy_uid = "conflict-copy";
        item.conflict_copy_body =
            ConflictCopyBody(kind, body, item.conflict_copy_uid, test::kSyncToday);
    }
    SyncOutcome outcome;
    outcome.incoming.push_back(item);
    SyncOptions options;
    options.today = test::kSyncToday;
    options.zone = std::string(test::kSyncZone);
    AppliedSync applied;
    const bool sound = CheckStructure(text).problems.empty();
    const DatabaseSaver save = [](const DatabaseText&) { return Result<void>(); };
    const Result<void> done = ChangeAndSave(text, save, [&](DatabaseText& changed) {
        return ApplyServerChanges(changed, identities, local, outcome, options, folder, applied);
    });
    FUZZ_CHECK(done.Ok() || !done.Error().message.empty());
    FUZZ_CHECK(applied.received <= 1);
    for (const std::string& line : text.Lines().Copy()) {
        FUZZ_CHECK(line.find_first_of("\r\n") == std::string::npos);
    }
    FUZZ_CHECK(!sound || CheckStructure(text).problems.empty());
    if (applied.received == 1 && (kind == ItemKind::Contact || !HasStrayControl(body))) {
        const std::optional<std::string> hash = BodyFieldHash(kind, body, test::kSyncToday);
        FUZZ_CHECK(hash && HoldsRecordWithHash(text, kind, *hash));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1 || !kZoneSet) {
        return 0;
    }
    static const ScratchFolder scratch("plendra-sync-items-fuzz");
    const ItemKind kind = (data[0] & 3) == 1   ? ItemKind::Task
                          : (data[0] & 3) == 2 ? ItemKind::Contact
                                               : ItemKind::Event;
    const bool conflict = (data[0] & 4) != 0;
    const std::string_view body(reinterpret_cast<const char*>(data) + 1, size - 1);
    CheckReading(kind, body);
    DatabaseText text = test::SyncDatabase();
    CheckUpload(text, body);
    // A calendar's item is of the kind its body says, as the listing reads it.
    CheckImport(text, kind == ItemKind::Contact ? kind : CalendarItemKind(body), body, conflict,
                scratch.Path());
    return 0;
}
