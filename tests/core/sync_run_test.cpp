// The steps of a sync run on the database's side: which records changed since the last sync,
// and the server's changes written into the database as one change, with nothing lost to an
// edit made meanwhile, a lost identities file or an item the import passes over.
#include "support/sync_records.h"

#include "calendar/calendar_editing.h"
#include "contacts/contact_record.h"
#include "storage/saved_change.h"
#include "sync/item_bodies.h"
#include "sync/sync_run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace plendra {
namespace {

using test::CounterFolder;
using test::kContactNumber;
using test::kEntryNumber;
using test::kSyncToday;
using test::kSyncZone;
using test::kTaskNumber;
using test::SetRecordLine;
using test::SyncDatabase;
using test::W;

constexpr std::string_view kCalendar = "https://dav.example.org/anna/plendra/";
constexpr std::string_view kBook = "https://dav.example.org/anna/contacts/";

int RecordCount(const DatabaseText& text, RecordKind kind) {
    int count = 0;
    ForEachRecord(text, kind, [&](std::size_t) { ++count; });
    return count;
}

// The user's database in a program folder, its identities file beside it, and the three steps
// called as the command line calls them.
struct SyncRun {
    CounterFolder folder;
    std::filesystem::path file = folder.Db() / "anna.tdb";
    DatabaseText text = SyncDatabase();
    SyncOptions options;

    SyncRun() {
        options.today = kSyncToday;
        options.zone = std::string(kSyncZone);
    }

    RecordIdentities Identities() const { return RecordIdentities::Read(IdentitiesPath(file)); }

    LocalChanges Prepare(const SyncState& state) {
        RecordIdentities identities = Identities();
        LocalChanges local = PrepareSync(text, identities, state, options, IdentitiesLost(file));
        EXPECT_TRUE(identities.Write(IdentitiesPath(file), text));
        return local;
    }

    // Step 3 and the state's update, as one change saved with the identities it noted.
    std::string Apply(SyncState& state, const LocalChanges& local, const SyncOutcome& outcome,
                      AppliedSync& applied) {
        const DatabaseSaver save = [this](const DatabaseText& saved) {
            SaveNotedIdentities(saved, file);
            return Result<void>();
        };
        const Result<void> done = ChangeAndSave(text, save, [&](DatabaseText& changed) {
            return ApplyServerChanges(changed, Identities(), local, outcome, options, folder.Path(),
                                      applied);
        });
        EXPECT_TRUE(done) << done.Error().message;
        return FinishSync(state, text, Identities(), outcome, applied, true);
    }

    std::optional<RecordNumber> NumberOf(ItemKind kind, const std::string& uid) const {
        return Identities().NumberOf(RecordKindOf(kind), uid);
    }
};

std::string HrefOf(const LocalItem& item) {
    return std::string(item.kind == ItemKind::Contact ? "/anna/contacts/" : "/anna/plendra/") +
           item.uid + (item.kind == ItemKind::Contact ? ".vcf" : ".ics");
}

// The state after a run that sent every record as it is.
SyncState StateOf(const LocalChanges& local) {
    SyncState state;
    state.collections[std::string(kCalendar)].kind = CollectionKind::Calendar;
    state.collections[std::string(kBook)].kind = CollectionKind::AddressBook;
    for (const LocalItem& item : local.items) {
        state.collections[std::string(item.kind == ItemKind::Contact ? kBook : kCalendar)]
            .items[HrefOf(item)] = {item.uid, item.kind, "\"1\"", item.field_hash,
                                    item.upload_body};
    }
    return state;
}

const LocalItem& ItemOf(const LocalChanges& local, ItemKind kind) {
    for (const LocalItem& item : local.items) {
        if (item.kind == kind) {
            return item;
        }
    }
    throw std::logic_error("no item of the kind");
}

TEST(SyncLocalChanges, RecordsSavedByTheEditorsKeepTheirUidsAndOnlyRealEditsAreSent) {
    SyncRun run;
    const LocalChanges first = run.Prepare({});
    ASSERT_EQ(first.items.size(), 3u);
    EXPECT_EQ(first.minted, 3);
    for (const LocalItem& item : first.items) {
        EXPECT_FALSE(item.upload_body.empty());
        EXPECT_EQ(BodyUid(item.kind, item.conflict_body), item.conflict_uid);
        EXPECT_NE(item.conflict_uid, item.uid);
        EXPECT_EQ(run.NumberOf(item.kind, item.uid), item.number);
    }
    const SyncState state = StateOf(first);

    // The entry saved again unchanged (its next-signal date moves on to today), the task with
    // a new comment: each editor gives its record a new number.
    run.text.BeginChange();
    CalendarEntry entry = test::SyncEntry();
    ASSERT_TRUE(SaveCalendarEntry(run.text, kEntryNumber, entry, {W("Офис")}, kSyncToday,
                                  run.folder.Path()));
    TaskContent task = test::SyncTask();
    task.comment = W("Купить кефир");
    ASSERT_TRUE(SaveTask(run.text, kTaskNumber, task, run.folder.Path()));
    SaveNotedIdentities(run.text, run.file);
    run.text.KeepChange();

    const LocalChanges second = run.Prepare(state);
    ASSERT_EQ(second.items.size(), 3u);
    EXPECT_EQ(second.relinked, 0);
    // Every record kept its identity: the caller has no identities to write.
    EXPECT_EQ(second.minted, 0);
    for (const LocalItem& item : second.items) {
        SCOPED_TRACE(int(item.kind));
        const LocalItem& before = ItemOf(first, item.kind);
        EXPECT_EQ(item.uid, before.uid);
        EXPECT_EQ(item.number == before.number, item.kind == ItemKind::Contact);
        EXPECT_EQ(item.upload_body.empty(), item.kind != ItemKind::Task);
    }
    // The edit goes out merged into the body the server has, under the same UID.
    const LocalItem& edited = ItemOf(second, ItemKind::Task);
    EXPECT_NE(edited.upload_body.find("SUMMARY:Купить кефир\r\n"), std::string::npos);
    EXPECT_EQ(BodyUid(ItemKind::Task, edited.upload_body), edited.uid);
    // A run cut after it sent the conflict copy of this edit, before the copy was written here,
    // sends the same copy again and not a second one.
    EXPECT_EQ(ItemOf(run.Prepare(state), ItemKind::Task).conflict_uid, edited.conflict_uid);
}

TEST(SyncLocalChanges, LostIdentitiesAreFoundAgainByTheRecordsFields) {
    SyncRun run;
    EXPECT_TRUE(IdentitiesLost(run.file));
    const LocalChanges first = run.Prepare({});
    EXPECT_FALSE(first.identities_lost);  // nothing synced yet, nothing to lose
    EXPECT_FALSE(IdentitiesLost(run.file));
    const SyncState state = StateOf(first);

    std::filesystem::remove(IdentitiesPath(run.file));
    // The contact was edited while its identity was lost: it is a record never synced.
    SetRecordLine(run.text, RecordKind::Contact, kContactNumber, contact::kNote, "note");
    const LocalChanges second = run.Prepare(state);
    EXPECT_TRUE(second.identities_lost);
    EXPECT_EQ(second.relinked, 2);
    EXPECT_EQ(second.minted, 1);
    for (const LocalItem& item : second.items) {
        SCOPED_TRACE(int(item.kind));
        const bool relinked = item.kind != ItemKind::Contact;
        EXPECT_EQ(item.uid == ItemOf(first, item.kind).uid, relinked);
        EXPECT_EQ(item.upload_body.empty(), relinked);
        EXPECT_EQ(run.NumberOf(item.kind, item.uid), item.number);
    }
}

// A body of the server for the entry, its summary changed there.
std::string ServerVersion(const LocalItem& item, std::string_view summary) {
    std::string body = item.upload_body;
    const std::size_t at = body.find("SUMMARY:");
    body.replace(at, body.find("\r\n", at) - at, "SUMMARY:" + std::string(summary));
    return body;
}

IncomingItem Incoming(const LocalItem& item, std::string body) {
    return {std::string(item.kind == ItemKind::Contact ? kBook : kCalendar),
            HrefOf(item),
            "\"2\"",
            item.kind,
            item.uid,
            std::move(body),
            {},
            {}};
}

TEST(SyncApply, IncomingItemsReplaceTheirRecordsAndNewOnesKeepTheirUids) {
    SyncRun run;
    const LocalChanges local = run.Prepare({});
    SyncState state = StateOf(local);
    const LocalItem& entry = ItemOf(local, ItemKind::Event);
    SyncOutcome outcome;
    outcome.incoming.push_back(Incoming(entry, ServerVersion(entry, "Планёрка")));
    const std::string phoneTodo =
        "BEGIN:VCALENDAR\r\nBEGIN:VTODO\r\nUID:phone-todo\r\nSUMMARY:Позвонить\r\n"
        "DUE;VALUE=DATE:20270110\r\nEND:VTODO\r\nEND:VCALENDAR\r\n";
    outcome.incoming.push_back({std::string(kCalendar),
                                "/anna/plendra/phone-todo.ics",
                                "\"7\"",
                                ItemKind::Task,
                                "phone-todo",
                                phoneTodo,
                                {},
                                {}});
    outcome.sent = 1;
    outcome.sync_tokens[std::string(kCalendar)] = "token-2";
    AppliedSync applied;
    EXPECT_EQ(run.Apply(state, local, outcome, applied),
              "Получено 2, отправлено 1, удалено 0, конфликтов 0");

    EXPECT_EQ(RecordCount(run.text, RecordKind::Calendar), 1);
    EXPECT_EQ(RecordCount(run.text, RecordKind::Task), 2);
    const std::optional<RecordNumber> replaced = run.NumberOf(ItemKind::Event, entry.uid);
    ASSERT_TRUE(replaced);
    EXPECT_NE(*replaced, kEntryNumber);
    EXPECT_EQ(RecordFields(run.text, ItemKind::Event, *replaced)->at(calendar_line::kText - 2),
              W("Планёрка"));
    // The other records are as they were, under their numbers.
    EXPECT_EQ(RecordFields(run.text, ItemKind::Task, kTaskNumber), TaskFields(test::SyncTask()));
    EXPECT_TRUE(run.NumberOf(ItemKind::Task, "phone-todo"));

    const SyncedCollection& calendar = state.collections.at(std::string(kCalendar));
    EXPECT_EQ(calendar.sync_token, "token-2");
    const SyncedItem& todo = calendar.items.at("/anna/plendra/phone-todo.ics");
    EXPECT_EQ(todo.field_hash, BodyFieldHash(ItemKind::Task, phoneTodo, kSyncToday));
    EXPECT_EQ(todo.etag, "\"7\"");
    const SyncedItem& learnt = calendar.items.at(HrefOf(entry));
    EXPECT_EQ(learnt.field_hash, BodyFieldHash(ItemKind::Event, learnt.body, kSyncToday));
    EXPECT_EQ(learnt.etag, "\"2\"");

    // A run that did not fully succeed keeps the tokens it started from.
    outcome.incoming.clear();
    outcome.sync_tokens[std::string(kCalendar)] = "token-3";
    EXPECT_EQ(FinishSync(state, run.text, run.Identities(), outcome, applied, false),
              "Получено 2, отправлено 1, удалено 0, конфликтов 0");
    EXPECT_EQ(state.collections.at(std::string(kCalendar)).sync_token, "token-2");
}

TEST(SyncApply, AConflictKeepsBothVersionsTheLocalOneMarked) {
    SyncRun run;
    const LocalChanges local = run.Prepare({});
    SyncState state = StateOf(local);
    const LocalItem& contact = ItemOf(local, ItemKind::Contact);
    std::string server = contact.upload_body;
    const std::string surname = "N:Иванов";
    server.replace(server.find(surname), surname.size(), "N:Петров");
    SyncOutcome outcome;
    IncomingItem incoming = Incoming(contact, server);
    incoming.conflict_copy_uid = contact.conflict_uid;
    incoming.conflict_copy_body = contact.conflict_body;
    outcome.incoming.push_back(incoming);
    outcome.conflicts.push_back({ItemKind::Contact, "Иванов Пётр"});
    // Step 2 sent the copy as a new item, not yet in the database.
    const std::string copyHref = "/anna/contacts/" + contact.conflict_uid + ".vcf";
    state.collections[std::string(kBook)].items[copyHref] = {
        contact.conflict_uid, ItemKind::Contact, "\"c\"", "", contact.conflict_body};
    AppliedSync applied;
    EXPECT_EQ(run.Apply(state, local, outcome, applied),
              "Получено 1, отправлено 0, удалено 0, конфликтов 1");

    const std::optional<RecordNumber> serverVersion = run.NumberOf(ItemKind::Contact, contact.uid);
    const std::optional<RecordNumber> copy = run.NumberOf(ItemKind::Contact, contact.conflict_uid);
    ASSERT_TRUE(serverVersion && copy);
    EXPECT_EQ(RecordFields(run.text, ItemKind::Contact, *serverVersion)->at(1), W("Петров"));
    EXPECT_EQ(RecordFields(run.text, ItemKind::Contact, *copy)->at(1),
              W("Иванов (конфликт 05.01.2027)"));
    EXPECT_EQ(RecordCount(run.text, RecordKind::Contact), 2);
    const SyncedItem& sent = state.collections.at(std::string(kBook)).items.at(copyHref);
    EXPECT_EQ(sent.field_hash, BodyFieldHash(ItemKind::Contact, contact.conflict_body, kSyncToday));
}

TEST(SyncApply, ARecordEditedMeanwhileIsNeverDeletedAndAnIncomingVersionIsAConflict) {
    SyncRun run;
    const LocalChanges local = run.Prepare({});
    SyncState state = StateOf(local);
    const LocalItem& entry = ItemOf(local, ItemKind::Event);
    const LocalItem& task = ItemOf(local, ItemKind::Task);
    const LocalItem& contact = ItemOf(local, ItemKind::Contact);
    // While step 2 ran, the user edited the entry and the task.
    SetRecordLine(run.text, RecordKind::Calendar, kEntryNumber, calendar_line::kPlace, W("Дом"));
    SetRecordLine(run.text, RecordKind::Task, kTaskNumber, task_line::kComment, W("Кефир"));
    SyncOutcome outcome;
    outcome.deleted_on_server = {task, contact};
    outcome.incoming.push_back(Incoming(entry, ServerVersion(entry, "Планёрка")));
    AppliedSync applied;
    EXPECT_EQ(run.Apply(state, local, outcome, applied),
              "Получено 1, отправлено 0, удалено 1, конфликтов 1");

    EXPECT_EQ(RecordCount(run.text, RecordKind::Contact), 0);
    EXPECT_EQ(RecordFields(run.text, ItemKind::Task, kTaskNumber)->at(1), W("Кефир"));
    // The local entry is a record of its own now, with a new UID; the server's has the old.
    ASSERT_EQ(RecordCount(run.text, RecordKind::Calendar), 2);
    const Lines mine = RecordFields(run.text, ItemKind::Event, kEntryNumber).value();
    EXPECT_EQ(mine.at(calendar_line::kText - 2), W("Совещание; отдел (конфликт 05.01.2027)"));
    EXPECT_EQ(mine.at(calendar_line::kPlace - 2), W("Дом"));
    const RecordIdentities identities = run.Identities();
    const std::optional<std::string> newUid = identities.UidOf(RecordKind::Calendar, kEntryNumber);
    ASSERT_TRUE(newUid);
    EXPECT_NE(*newUid, entry.uid);
    const std::optional<RecordNumber> theirs = run.NumberOf(ItemKind::Event, entry.uid);
    ASSERT_TRUE(theirs);
    EXPECT_EQ(RecordFields(run.text, ItemKind::Event, *theirs)->at(calendar_line::kText - 2),
              W("Планёрка"));
    ASSERT_EQ(applied.conflicts.size(), 1u);
    EXPECT_EQ(applied.conflicts[0].title, "Планёрка");
    // The server forgot both deleted items; the next run sends the task as new.
    const auto& items = state.collections.at(std::string(kCalendar)).items;
    EXPECT_FALSE(items.contains(HrefOf(task)));
    EXPECT_FALSE(state.collections.at(std::string(kBook)).items.contains(HrefOf(contact)));
    const LocalChanges next = run.Prepare(state);
    EXPECT_FALSE(ItemOf(next, ItemKind::Task).upload_body.empty());
}

TEST(SyncApply, ItemsTheImportPassesOverAreListedAndLeftOnTheServer) {
    SyncRun run;
    const LocalChanges local = run.Prepare({});
    SyncState state = StateOf(local);
    const LocalItem& entry = ItemOf(local, ItemKind::Event);
    const std::string undated =
        "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nUID:undated\r\nSUMMARY:Когда-нибудь\r\n"
        "END:VEVENT\r\nEND:VCALENDAR\r\n";
    // Two items of one UID, and a body holding a second record with a UID of its own.
    const std::string twoRecords =
        "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nUID:first\r\nDTSTART;VALUE=DATE:20270201\r\n"
        "SUMMARY:Первая\r\nEND:VEVENT\r\nBEGIN:VEVENT\r\nUID:second\r\n"
        "DTSTART;VALUE=DATE:20270202\r\nSUMMARY:Вторая\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n";
    SyncOutcome outcome;
    outcome.incoming = {
        {std::string(kCalendar),
         "/anna/plendra/undated.ics",
         "\"u\"",
         ItemKind::Event,
         "undated",
         undated,
         {},
         {}},
        {std::string(kCalendar),
         "/anna/plendra/first.ics",
         "\"f\"",
         ItemKind::Event,
         "first",
         twoRecords,
         {},
         {}},
        {std::string(kCalendar),
         "/anna/plendra/first-again.ics",
         "\"g\"",
         ItemKind::Event,
         "first",
         twoRecords,
         {},
         {}},
    };
    // A lost identity found on the server: the record takes the server's UID.
    outcome.relinked.emplace_back(entry, "server-uid");
    state.collections[std::string(kCalendar)].items.erase(HrefOf(entry));
    outcome.relinked_on_server.push_back({std::string(kCalendar),
                                          "/anna/plendra/server.ics",
                                          "\"s\"",
                                          ItemKind::Event,
                                          "server-uid",
                                          entry.upload_body,
                                          {},
                                          {}});
    AppliedSync applied;
    EXPECT_EQ(run.Apply(state, local, outcome, applied),
              "Получено 1, отправлено 0, удалено 0, конфликтов 0");

    EXPECT_EQ(applied.passed_over,
              (std::vector<std::string>{
                  "«Когда-нибудь» (undated.ics): Дата введена не полностью.",
                  "«Первая» (first-again.ics): её UID уже есть у другой записи сервера"}));
    EXPECT_EQ(RecordCount(run.text, RecordKind::Calendar), 2);
    EXPECT_TRUE(run.NumberOf(ItemKind::Event, "first"));
    EXPECT_FALSE(run.NumberOf(ItemKind::Event, "second"));
    EXPECT_EQ(run.NumberOf(ItemKind::Event, "server-uid"), kEntryNumber);
    const auto& items = state.collections.at(std::string(kCalendar)).items;
    EXPECT_EQ(items.at("/anna/plendra/undated.ics").field_hash, "");
    EXPECT_EQ(items.at("/anna/plendra/first-again.ics").field_hash, "");
    EXPECT_EQ(items.at("/anna/plendra/first.ics").field_hash,
              BodyFieldHash(ItemKind::Event, twoRecords, kSyncToday));
    EXPECT_EQ(items.at("/anna/plendra/server.ics").field_hash, entry.field_hash);
    // An item passed over is never a local deletion: the next run sends nothing for it.
    const LocalChanges next = run.Prepare(state);
    EXPECT_EQ(next.items.size(), 4u);
}

}  // namespace
}  // namespace plendra
