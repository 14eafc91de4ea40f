// Encoding, decoding and block scans over a database of 100,000 records: the work of every
// login and of every saved change. The login and password timings use the real work factor.

#include "large_database.h"
#include "middle_records.h"
#include "storage/blocks.h"
#include "storage/database_file.h"
#include "storage/line_file.h"
#include "storage/password.h"
#include "storage/user_database.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>

namespace plendra::bench {
namespace {

constexpr std::size_t kRecords = 100000;

// The text is built on the first call and then shared by reference, so a benchmark that changes it
// must take its own copy. If the template cannot be read, 79 lines of "0" are used instead and the
// run goes on.
const DatabaseText& Large() {
    static const DatabaseText text = [] {
        const Result<Lines> templateLines = ReadLineFile(PLENDRA_TEMPLATE_DATABASE);
        return MakeLargeDatabase(templateLines.Ok() ? *templateLines : Lines(79, "0"), kRecords,
                                 "verifier");
    }();
    return text;
}

// To be called after the timing loop, when the iteration count is final: 10 passes over 5,000,000
// bytes report 50,000,000. Both factors are widened first so that the product is 64-bit.
void SetBytes(benchmark::State& state, std::size_t bytes) {
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(bytes));
}

void BM_SaveEncoding(benchmark::State& state) {
    const DatabaseText& text = Large();
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string file = EncodeDatabaseText(text);
        // The rate counts the bytes of the plain text, while the decoding benchmark counts those
        // of the encoded file, so the two rates have different bases.
        bytes = text.TextBytes();
        benchmark::DoNotOptimize(file.data());
    }
    SetBytes(state, bytes);
}
BENCHMARK(BM_SaveEncoding)->Unit(benchmark::kMillisecond);

void BM_LoadDecoding(benchmark::State& state) {
    const std::string file = EncodeDatabaseText(Large());
    for (auto _ : state) {
        const DecodedFile decoded = DecodeDatabaseFile(file);
        benchmark::DoNotOptimize(decoded.bytes.data());
    }
    SetBytes(state, file.size());
}
BENCHMARK(BM_LoadDecoding)->Unit(benchmark::kMillisecond);

void BM_LoadSplitting(benchmark::State& state) {
    // Joined once before timing, so the loop measures just the way from one block of bytes to
    // separate lines.
    const std::string plain = JoinLines(Large().Lines());
    for (auto _ : state) {
        const DatabaseText lines = DatabaseText::FromBytes(plain);
        benchmark::DoNotOptimize(lines.Size());
    }
    SetBytes(state, plain.size());
}
BENCHMARK(BM_LoadSplitting)->Unit(benchmark::kMillisecond);

void BM_FindLastRecord(benchmark::State& state) {
    const DatabaseText& text = Large();
    for (auto _ : state) {
        auto found = FindRecord(text, RecordKind::Link, RecordNumber(kRecords));
        benchmark::DoNotOptimize(found);
    }
}
BENCHMARK(BM_FindLastRecord)->Unit(benchmark::kMillisecond);

void BM_VisitAllContacts(benchmark::State& state) {
    const DatabaseText& text = Large();
    for (auto _ : state) {
        std::size_t count = 0;
        // The visitor does no more than count, which keeps the measured work close to the scan
        // itself.
        ForEachRecord(text, RecordKind::Contact, [&count](std::size_t) { ++count; });
        benchmark::DoNotOptimize(count);
    }
}
BENCHMARK(BM_VisitAllContacts)->Unit(benchmark::kMillisecond);

// Deleting a contact from the middle and appending it again, as saving an edited record does:
// each round another contact, so that no round deletes the block an earlier one appended.
void BM_DeleteAndAppend(benchmark::State& state) {
    MiddleRecords contacts(Large(), {RecordKind::Contact});
    const std::size_t tag = contacts.First().tagLine;
    const Lines fields(Large().Lines().begin() + std::ptrdiff_t(tag + 2),
                       Large().Lines().begin() + std::ptrdiff_t(tag + 25));
    for (auto _ : state) {
        const RecordNumber number = contacts.Next(state).number;
        auto deleted = DeleteRecord(contacts.Text(), RecordKind::Contact, number);
        benchmark::DoNotOptimize(deleted);
        AppendRecord(contacts.Text(), RecordKind::Contact, number, fields);
    }
}
BENCHMARK(BM_DeleteAndAppend)->Unit(benchmark::kMillisecond);

// The password check alone: PBKDF2 with the work factor of new verifiers.
void BM_PasswordCheck(benchmark::State& state) {
    const std::string verifier = MakePasswordVerifier("test");
    for (auto _ : state) {
        const bool matches = PasswordMatches("test", verifier);
        benchmark::DoNotOptimize(matches);
    }
}
// The fixed count replaces the library's own search for a long enough run, which keeps this slow
// check short.
BENCHMARK(BM_PasswordCheck)->Unit(benchmark::kMillisecond)->Iterations(2);

// The whole login: read the file, decode, split into lines and check the password.
void BM_Login(benchmark::State& state) {
    // The process id keeps two runs at the same time out of each other's folder.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("plendra-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder / "db");
    DatabaseText text = Large();
    // The loop logs in with "test", so the copy needs a verifier made from that password.
    text.SetLine(DatabaseText::kVerifierLine, MakePasswordVerifier("test"));
    // No return is needed: after a skip the library runs no pass of the loop, and the folder is
    // still removed below.
    if (!SaveDatabase(text, "bench", folder)) {
        state.SkipWithError("the database file cannot be written");
    }
    for (auto _ : state) {
        DatabaseText loaded;
        if (LoadDatabase(loaded, "bench", "test", folder).outcome != LoadOutcome::Loaded) {
            state.SkipWithError("the login failed");
            // The library requires leaving the loop after a skip inside it; break also leads on to
            // the cleanup.
            break;
        }
        benchmark::DoNotOptimize(loaded.Size());
    }
    std::error_code ignored;
    // The overload with an error code does not report a failed removal by exception, so leftovers
    // cannot spoil the result.
    std::filesystem::remove_all(folder, ignored);
}
BENCHMARK(BM_Login)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
}  // namespace plendra::bench

BENCHMARK_MAIN();
