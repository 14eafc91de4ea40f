#pragma once

#include "storage/encrypted_file.h"
#include "storage/result.h"

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace plendra {

// The files kept beside a user's database (db/<name>.ids, the records' identities, and
// db/<name>.sync, the sync state) take the database's form: encrypted under its key while the
// database is encrypted, their own text otherwise. A lost one costs identities or a re-listing,
// never records.

// The companion files of a user database file, whether they exist or not.
std::vector<std::filesystem::path> CompanionFiles(const std::filesystem::path& databaseFile);

// The file's text. An encrypted one is read with key, which must be the key it was written
// with (its header names that key's salt and costs, and its MAC is the key's) and its every
// chunk must pass; otherwise, and for an encrypted one without a key, the error says that its
// content cannot be read. The errors of ReadFileBytes.
Result<std::string> ReadCompanionFile(const std::filesystem::path& file, const DatabaseKey* key);

// ReadFileInPieces of the file's text: a plain one a piece at a time, an encrypted one read
// as ReadCompanionFile reads it and handed over whole.
Result<void> ReadCompanionFileInPieces(const std::filesystem::path& file, const DatabaseKey* key,
                                       std::size_t pieceSize,
                                       const std::function<bool(std::string_view)>& consume);

// Replaces file atomically, private to its owner: the encrypted form of text under key, or
// text itself without one.
Result<void> WriteCompanionFile(const std::filesystem::path& file, std::string_view text,
                                const DatabaseKey* key);

// After the database changed its form from the key from to the key to (either none): rewrites
// each companion file that exists in the new form. A file that cannot be read is left as it is;
// the first write that fails is the error.
Result<void> ConvertCompanionFiles(const std::filesystem::path& databaseFile,
                                   const DatabaseKey* from, const DatabaseKey* to);

}  // namespace plendra
