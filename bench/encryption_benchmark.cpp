// Saving and loading a user database of 100,000 records in the encrypted form against the
// Base64 form, in one run so that the ratios hold on a machine whose speed drifts. The key is
// derived apart (KeyDerivation): the saves use the key a login keeps, and the loads a key of
// the lowest costs and a cheap verifier, so that both loads time the reading alone.

#include "large_database.h"
#include "storage/database_file.h"
#include "storage/encrypted_file.h"
#include "storage/line_file.h"
#include "storage/password.h"
#include "storage/user_database.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>

namespace plendra::bench {
namespace {

constexpr std::size_t kRecords = 100000;
constexpr std::string_view kPassword = "test";
constexpr int kCheapVerifier = 1000;

const DatabaseText& Large() {
    static const DatabaseText text = [] {
        const Result<Lines> templateLines = ReadLineFile(PLENDRA_TEMPLATE_DATABASE);
        return MakeLargeDatabase(templateLines.Ok() ? *templateLines : Lines(79, "0"), kRecords,
                                 MakePasswordVerifier(kPassword, kCheapVerifier));
    }();
    return text;
}

const DatabaseKey& Key() {
    static const DatabaseKey key =
        std::move(DatabaseKey::DeriveNew(kPassword, kLowestKeyCosts)).Value();
    return key;
}

// A program folder of this run, removed at the end.
class BenchFolder {
  public:
    BenchFolder()
        : path_(std::filesystem::temp_directory_path() /
                ("plendra-encryption-bench-" + std::to_string(::getpid()))) {
        std::filesystem::create_directories(path_ / "db");
    }
    ~BenchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    const std::filesystem::path& Path() const { return path_; }

  private:
    std::filesystem::path path_;
};

const DatabaseKey* KeyOf(const benchmark::State& state) {
    return state.range(0) != 0 ? &Key() : nullptr;
}

void SetBytes(benchmark::State& state) {
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(Large().TextBytes()));
}

// The file's form as a save makes it, into memory.
void BM_WriteForm(benchmark::State& state) {
    const DatabaseText& text = Large();
    const DatabaseKey* key = KeyOf(state);
    std::string file;
    file.reserve(text.TextBytes() / 3 * 4 + text.TextBytes() / 20 + (1 << 20));
    const ByteSink sink = [&file](std::string_view bytes) {
        file.append(bytes);
        return true;
    };
    for (auto _ : state) {
        file.clear();
        const bool written =
            key != nullptr ? WriteEncryptedText(text, *key, sink) : WriteEncodedText(text, sink);
        benchmark::DoNotOptimize(written);
    }
    SetBytes(state);
}
BENCHMARK(BM_WriteForm)->ArgName("encrypted")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// SaveDatabase as every change calls it (the file written, synced and renamed, the backup
// kept), a Base64 save and an encrypted one in turn, so that a disk whose syncs drift slows
// both alike: the counters give each form's time per save and their ratio.
void BM_SaveBothForms(benchmark::State& state) {
    const BenchFolder folder;
    const DatabaseText& text = Large();
    std::chrono::duration<double, std::milli> plain{0};
    std::chrono::duration<double, std::milli> encrypted{0};
    const auto timed = [&](const DatabaseKey* key, auto& total) {
        const auto started = std::chrono::steady_clock::now();
        const bool saved =
            SaveDatabase(text, key != nullptr ? "encrypted" : "plain", folder.Path(), key).Ok();
        total += std::chrono::steady_clock::now() - started;
        return saved;
    };
    for (auto _ : state) {
        if (!timed(nullptr, plain) || !timed(&Key(), encrypted)) {
            state.SkipWithError("the database file cannot be written");
            break;
        }
    }
    const double saves = double(state.iterations());
    state.counters["plain_ms"] = plain.count() / saves;
    state.counters["encrypted_ms"] = encrypted.count() / saves;
    state.counters["ratio"] = encrypted / plain;
}
BENCHMARK(BM_SaveBothForms)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

// LoadDatabase as the login calls it, apart from the key derivation.
void BM_Load(benchmark::State& state) {
    const BenchFolder folder;
    if (!SaveDatabase(Large(), "bench", folder.Path(), KeyOf(state))) {
        state.SkipWithError("the database file cannot be written");
        return;
    }
    for (auto _ : state) {
        DatabaseText loaded;
        const LoadReport report = LoadDatabase(loaded, "bench", kPassword, folder.Path(),
                                               kCheapVerifier, kLowestKeyCosts);
        if (report.outcome != LoadOutcome::Loaded || report.decodingFailed) {
            state.SkipWithError("the login failed");
            break;
        }
        benchmark::DoNotOptimize(loaded.Size());
    }
    SetBytes(state);
}
BENCHMARK(BM_Load)->ArgName("encrypted")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The key a login derives from the password with the costs of new keys, once per login.
void BM_KeyDerivation(benchmark::State& state) {
    for (auto _ : state) {
        Result<DatabaseKey> key = DatabaseKey::DeriveNew(kPassword);
        benchmark::DoNotOptimize(key.Ok());
    }
}
BENCHMARK(BM_KeyDerivation)->Unit(benchmark::kMillisecond)->Iterations(4);

}  // namespace
}  // namespace plendra::bench

BENCHMARK_MAIN();
