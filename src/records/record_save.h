#pragma once

#include "storage/blocks.h"
#include "storage/database_text.h"
#include "storage/result.h"

#include <filesystem>
#include <optional>

namespace plendra {

// What saving an editor does with a record block: a new record is appended with a number from
// the counter under counterBase; an edited one (edited = its number) is replaced, so it gets a
// new number and moves to the end of the text. On an error the text is unchanged.
Result<RecordNumber> SaveRecord(DatabaseText& text, RecordKind kind,
                                std::optional<RecordNumber> edited, const Lines& fields,
                                const std::filesystem::path& counterBase);

}  // namespace plendra
