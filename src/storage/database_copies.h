#pragma once

#include "storage/encrypted_file.h"
#include "storage/result.h"

#include <filesystem>
#include <vector>

namespace plendra {

// The copies the program keeps beside a user database file: the backup file.bak and the
// damaged files kept aside, file.damaged and file.damaged-N; those that exist, in name order.
std::vector<std::filesystem::path> DatabaseCopies(const std::filesystem::path& databaseFile);

// Those of them in the Base64 form, which whoever gets the file reads.
std::vector<std::filesystem::path> PlainDatabaseCopies(const std::filesystem::path& databaseFile);

// What becomes of the plain copies once the database file is encrypted.
enum class PlainCopies {
    Encrypt,  // each becomes the encrypted form of its bytes, kept whole
    Remove,
};

// Encrypts the plain copies of databaseFile with key, each replaced atomically and private to
// its owner, or removes them. The copy of a damaged file is encrypted as it was, so that
// reading it still shows where it stops. Stops at the first copy that fails, naming it.
Result<void> ProtectPlainCopies(const std::filesystem::path& databaseFile, const DatabaseKey& key,
                                PlainCopies treatment);

}  // namespace plendra
