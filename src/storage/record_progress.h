#pragma once

#include <functional>

namespace plendra {

// Asked by a long command before each of its records with the number of records done so far
// and the total; false stops the command there, and what was done before stays done. An
// empty one never stops it.
using RecordProgress = std::function<bool(int done, int total)>;

// Whether the command goes on with the record after done.
inline bool GoOn(const RecordProgress& progress, int done, int total) {
    return !progress || progress(done, total);
}

}  // namespace plendra
