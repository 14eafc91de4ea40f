// Encoding, decoding and block scans over a database of 100,000 records: the work of every
// login and of every saved change.

#include "large_database.h"
#include "storage/blocks.h"
#include "storage/database_file.h"
#include "storage/line_file.h"

#include <benchmark/benchmark.h>

namespace plendra::bench {
namespace {

constexpr std::size_t kRecords = 100000;

const DatabaseText& Large() {
    static const DatabaseText text = [] {
        const Result<Lines> templateLines = ReadLineFile(PLENDRA_TEMPLATE_DATABASE);
        return MakeLargeDatabase(templateLines.ok() ? *templateLines : Lines(79, "0"), kRecords,
                                 "verifier");
    }();
    return text;
}

void SetBytes(benchmark::State& state, std::size_t bytes) {
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(bytes));
}

void BM_SaveEncoding(benchmark::State& state) {
    const DatabaseText& text = Large();
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string plain = JoinLines(text.lines());
        const std::string file = EncodeDatabaseFile(plain);
        bytes = plain.size();
        benchmark::DoNotOptimize(file.data());
    }
    SetBytes(state, bytes);
}
BENCHMARK(BM_SaveEncoding)->Unit(benchmark::kMillisecond);

void BM_LoadDecoding(benchmark::State& state) {
    const std::string file = EncodeDatabaseFile(JoinLines(Large().lines()));
    for (auto _ : state) {
        const DecodedFile decoded = DecodeDatabaseFile(file);
        benchmark::DoNotOptimize(decoded.bytes.data());
    }
    SetBytes(state, file.size());
}
BENCHMARK(BM_LoadDecoding)->Unit(benchmark::kMillisecond);

void BM_LoadSplitting(benchmark::State& state) {
    const std::string plain = JoinLines(Large().lines());
    for (auto _ : state) {
        Lines lines = SplitLines(plain);
        benchmark::DoNotOptimize(lines.data());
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
        ForEachRecord(text, RecordKind::Contact, [&count](std::size_t) { ++count; });
        benchmark::DoNotOptimize(count);
    }
}
BENCHMARK(BM_VisitAllContacts)->Unit(benchmark::kMillisecond);

// Deleting a record from the middle and appending it again, as saving an edited record does.
void BM_DeleteAndAppend(benchmark::State& state) {
    DatabaseText text = Large();
    const RecordNumber number = kRecords / 2 + 6;  // a contact
    const std::size_t tag = FindRecord(text, RecordKind::Contact, number)->value();
    const Lines fields(text.lines().begin() + std::ptrdiff_t(tag + 2),
                       text.lines().begin() + std::ptrdiff_t(tag + 25));
    for (auto _ : state) {
        auto deleted = DeleteRecord(text, RecordKind::Contact, number);
        benchmark::DoNotOptimize(deleted);
        AppendRecord(text, RecordKind::Contact, number, fields);
    }
}
BENCHMARK(BM_DeleteAndAppend)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace plendra::bench

BENCHMARK_MAIN();
