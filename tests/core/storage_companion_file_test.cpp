#include "storage/companion_file.h"
#include "storage/encrypted_file.h"
#include "storage/record_identities.h"
#include "support/temp_folder.h"
#include "sync/sync_state.h"

#include <gtest/gtest.h>

namespace plendra {
namespace {

using namespace test;  // TempFolder and the file helpers

DatabaseKey CheapKey() {
    return std::move(DatabaseKey::DeriveNew("pw", kLowestKeyCosts)).Value();
}

TEST(CompanionFile, TheIdentitiesAndTheSyncStateAreTheCompanions) {
    const std::filesystem::path database = "/p/db/anna.tdb";
    EXPECT_EQ(CompanionFiles(database), (std::vector<std::filesystem::path>{
                                            IdentitiesPath(database), SyncStatePath(database)}));
}

TEST(CompanionFile, TakesTheFormOfTheKeyAndReadsOnlyWithIt) {
    TempFolder folder;
    const std::filesystem::path file = folder.Db() / "anna.ids";
    const DatabaseKey key = CheapKey();
    const std::string text = "7\tcontact\tuid-7\r\n";

    ASSERT_TRUE(WriteCompanionFile(file, text, &key).Ok());
    EXPECT_TRUE(IsEncryptedDatabaseFile(ReadBytes(file)));
    EXPECT_EQ(ReadBytes(file).find("uid-7"), std::string::npos);
    EXPECT_EQ(*ReadCompanionFile(file, &key), text);
    // Without the key, or with another one, nothing of it is read.
    EXPECT_FALSE(ReadCompanionFile(file, nullptr).Ok());
    const DatabaseKey other = CheapKey();
    EXPECT_FALSE(ReadCompanionFile(file, &other).Ok());
    std::string damaged = ReadBytes(file);
    damaged.back() ^= 1;
    WriteBytes(file, damaged);
    EXPECT_FALSE(ReadCompanionFile(file, &key).Ok());

    // A plain one reads with or without a key, as after the database was just encrypted.
    ASSERT_TRUE(WriteCompanionFile(file, text, nullptr).Ok());
    EXPECT_EQ(ReadBytes(file), text);
    EXPECT_EQ(*ReadCompanionFile(file, &key), text);
}

TEST(CompanionFile, TheCompanionsFollowTheDatabaseFromFormToForm) {
    TempFolder folder;
    const std::filesystem::path database = folder.Db() / "anna.tdb";
    const DatabaseKey key = CheapKey();
    DatabaseText text(Lines(DatabaseText::kHeaderLines, "0"));
    AppendRecord(text, RecordKind::Contact, 7, Lines(23, "x"));
    RecordIdentities identities;
    identities.Set(RecordKind::Contact, 7, "uid-7");
    ASSERT_TRUE(identities.Write(IdentitiesPath(database), text).Ok());
    SyncState state;
    state.account = {"https://example.org/dav/", "anna"};
    ASSERT_TRUE(SaveSyncState(SyncStatePath(database), state).Ok());

    ASSERT_TRUE(ConvertCompanionFiles(database, nullptr, &key).Ok());
    for (const std::filesystem::path& file : CompanionFiles(database)) {
        EXPECT_TRUE(IsEncryptedDatabaseFile(ReadBytes(file))) << file;
    }
    EXPECT_EQ(RecordIdentities::Read(IdentitiesPath(database), &key).UidOf(RecordKind::Contact, 7),
              "uid-7");
    EXPECT_TRUE(RecordIdentities::Read(IdentitiesPath(database)).Empty());
    const LoadedSyncState loaded = LoadSyncState(SyncStatePath(database), &key);
    EXPECT_FALSE(loaded.problem.has_value());
    EXPECT_EQ(loaded.state, state);

    ASSERT_TRUE(ConvertCompanionFiles(database, &key, nullptr).Ok());
    EXPECT_EQ(RecordIdentities::Read(IdentitiesPath(database)).UidOf(RecordKind::Contact, 7),
              "uid-7");
    EXPECT_EQ(LoadSyncState(SyncStatePath(database)).state, state);
}

}  // namespace
}  // namespace plendra
