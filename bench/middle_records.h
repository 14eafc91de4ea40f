#pragma once

#include "storage/blocks.h"
#include "storage/database_text.h"

#include <benchmark/benchmark.h>

#include <cstddef>
#include <vector>

namespace plendra::bench {

// A copy of a text and, round by round, the next of its records that lie past its middle line,
// for benchmarks whose every round edits a record in the middle: a round that deleted or
// replaced a record moves on to the next one, instead of coming back to the block an earlier
// round appended at the end. When a quarter of the records has been used, the copy is made
// again from the original, outside the timed part of the round.
class MiddleRecords {
  public:
    struct Record {
        RecordKind kind;
        RecordNumber number;
        std::size_t tagLine;  // in the original
    };

    // The records of kinds (all kinds when empty).
    explicit MiddleRecords(const DatabaseText& original, std::vector<RecordKind> kinds = {})
        : original_(original), text_(original) {
        const std::vector<RecordKind> wanted =
            kinds.empty() ? std::vector<RecordKind>(kRecordKinds.begin(), kRecordKinds.end())
                          : kinds;
        const std::size_t middle = original.Size() / 2;
        std::size_t all = 0;
        ForEachRecordOf(original, wanted, [&](RecordKind, std::size_t) { ++all; });
        const std::size_t most = all / 4 + 1;
        ForEachRecordOf(original, wanted, [&](RecordKind kind, std::size_t tagLine) {
            if (tagLine > middle && records_.size() < most) {
                records_.push_back({kind, RecordNumberAt(original, tagLine).Value(), tagLine});
            }
        });
    }

    DatabaseText& Text() { return text_; }
    const Record& First() const { return records_.front(); }

    // The record this round edits in Text().
    const Record& Next(benchmark::State& state) {
        if (next_ == records_.size()) {
            state.PauseTiming();
            text_ = original_;
            next_ = 0;
            state.ResumeTiming();
        }
        return records_[next_++];
    }

  private:
    const DatabaseText& original_;
    DatabaseText text_;
    std::vector<Record> records_;
    std::size_t next_ = 0;
};

}  // namespace plendra::bench
