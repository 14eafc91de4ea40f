#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace plendra::bench {

// The record counts the benchmarks run at: 1,000, 10,000 and 100,000, or the comma-separated
// counts of PLENDRA_BENCH_RECORDS (for example "100000,200000", to see that work which leaves
// the caches beyond 10,000 records still grows in step with the count).
inline std::vector<std::int64_t> RecordCounts() {
    std::vector<std::int64_t> counts;
    if (const char* asked = std::getenv("PLENDRA_BENCH_RECORDS")) {
        const std::string list = asked;
        std::size_t start = 0;
        while (start < list.size()) {
            const std::size_t comma = std::min(list.find(',', start), list.size());
            const long long count = std::atoll(list.substr(start, comma - start).c_str());
            if (count > 0) {
                counts.push_back(count);
            }
            start = comma + 1;
        }
    }
    if (counts.empty()) {
        counts = {1000, 10000, 100000};
    }
    return counts;
}

// Registers b at every record count, timed in milliseconds.
inline benchmark::internal::Benchmark* AtRecordCounts(benchmark::internal::Benchmark* b) {
    for (const std::int64_t count : RecordCounts()) {
        b->Arg(count);
    }
    return b->Unit(benchmark::kMillisecond);
}

}  // namespace plendra::bench
