/*
 * Connects the sync steps to the free functions of the engine and supplies what those functions
 * take beyond the caller's arguments. The values pass from step to step: the local changes from
 * Prepare go into Exchange and Apply, the outcome of Exchange into Apply and Finish, and what
 * Apply records into Finish. The class has no fields, so the caller holds all of this between the
 * calls.
 */
#include "sync/sync_service.h"

#include "sync/dav_url.h"

namespace plendra {

LocalChanges EngineSyncService::Prepare(const DatabaseText& text, RecordIdentities& identities,
                                        const SyncState& state, const SyncOptions& options,
                                        const std::filesystem::path& database_file) {
    return PrepareSync(text, identities, state, options, IdentitiesLost(database_file));
}

Result<SyncOutcome> EngineSyncService::Exchange(const Credentials& credentials, SyncState& state,
                                                const LocalChanges& local,
                                                const SyncOptions& options,
                                                const SyncStateSaver& save_state,
                                                const SyncProgress& progress,
                                                std::string& refused_key_pin) {
    // The address is parsed before a client exists, so a malformed one returns here with state and
    // refused_key_pin untouched.
    const Result<DavUrl> server = ParseServerUrl(state.account.server_url);
    if (!server) {
        return server.Error();
    }
    HttpClient http(*server, credentials, {}, state.accepted_keys);
    Result<SyncOutcome> outcome =
        ExchangeWithServer(http, state, local, options, save_state, progress);
    // The pin is read from the client before it goes out of scope, and on success as well as on
    // failure, so the caller's string is overwritten whenever the address was valid.
    refused_key_pin = http.RefusedKeyPin();
    return outcome;
}

Result<void> EngineSyncService::Apply(DatabaseText& text, const RecordIdentities& identities,
                                      const LocalChanges& local, const SyncOutcome& outcome,
                                      const SyncOptions& options,
                                      const std::filesystem::path& counter_base,
                                      AppliedSync& applied) {
    return ApplyServerChanges(text, identities, local, outcome, options, counter_base, applied);
}

std::string EngineSyncService::Finish(SyncState& state, const DatabaseText& text,
                                      const RecordIdentities& identities,
                                      const SyncOutcome& outcome, const AppliedSync& applied,
                                      bool fully_succeeded) {
    return FinishSync(state, text, identities, outcome, applied, fully_succeeded);
}

}  // namespace plendra
