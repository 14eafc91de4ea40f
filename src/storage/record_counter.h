#pragma once

#include "storage/blocks.h"
#include "storage/result.h"

#include <filesystem>

namespace plendra {

// base/db/counter.tpc.
std::filesystem::path CounterPath(const std::filesystem::path& base);

// Issues the next record number from the shared counter file: its first line + 1, written
// back (other lines kept) before the number is returned. A missing file, a first line that is
// not an integer or a result below 1 is an error and leaves the file unchanged.
Result<RecordNumber> NextRecordNumber(const std::filesystem::path& base);

}  // namespace plendra
