#pragma once

#include "sync/http_client.h"
#include "sync/sync_run.h"

#include <filesystem>
#include <string>

namespace plendra {

// The engine of a sync as the program's window runs it: Prepare and Apply on the thread of the
// database text, Exchange on a worker thread. The program's is EngineSyncService; the window's
// tests put one of their own in its place that talks to no server.
class SyncService {
  public:
    virtual ~SyncService() = default;

    // Step 1 for the database in database_file, whose identities file tells whether
    // identities were lost.
    virtual LocalChanges Prepare(const DatabaseText& text, RecordIdentities& identities,
                                 const SyncState& state, const SyncOptions& options,
                                 const std::filesystem::path& database_file) = 0;
    // Step 2 with the account of state. A server refused because the system does not vouch
    // for its certificate leaves the pin of its key in refused_key_pin, for the user to
    // accept.
    virtual Result<SyncOutcome> Exchange(const Credentials& credentials, SyncState& state,
                                         const LocalChanges& local, const SyncOptions& options,
                                         const SyncStateSaver& save_state,
                                         const SyncProgress& progress,
                                         std::string& refused_key_pin) = 0;
    // Step 3, the body of one change of the text.
    virtual Result<void> Apply(DatabaseText& text, const RecordIdentities& identities,
                               const LocalChanges& local, const SyncOutcome& outcome,
                               const SyncOptions& options,
                               const std::filesystem::path& counter_base, AppliedSync& applied) = 0;
    // After the change of step 3 was saved; the result text.
    virtual std::string Finish(SyncState& state, const DatabaseText& text,
                               const RecordIdentities& identities, const SyncOutcome& outcome,
                               const AppliedSync& applied, bool fully_succeeded) = 0;
};

// The three steps of sync_run.h, over HTTP to the account's server.
class EngineSyncService final : public SyncService {
  public:
    LocalChanges Prepare(const DatabaseText& text, RecordIdentities& identities,
                         const SyncState& state, const SyncOptions& options,
                         const std::filesystem::path& database_file) override;
    Result<SyncOutcome> Exchange(const Credentials& credentials, SyncState& state,
                                 const LocalChanges& local, const SyncOptions& options,
                                 const SyncStateSaver& save_state, const SyncProgress& progress,
                                 std::string& refused_key_pin) override;
    Result<void> Apply(DatabaseText& text, const RecordIdentities& identities,
                       const LocalChanges& local, const SyncOutcome& outcome,
                       const SyncOptions& options, const std::filesystem::path& counter_base,
                       AppliedSync& applied) override;
    std::string Finish(SyncState& state, const DatabaseText& text,
                       const RecordIdentities& identities, const SyncOutcome& outcome,
                       const AppliedSync& applied, bool fully_succeeded) override;
};

}  // namespace plendra
