/*
 * Finds the backup and damaged copies beside a database file by name, picks out those not
 * encrypted, and encrypts or removes them. Each step narrows the one before: the folder listing
 * feeds the plain list, which feeds the treatment. Nothing is remembered between calls, so the
 * folder is read afresh each time.
 */
#include "storage/database_copies.h"

#include "storage/atomic_write.h"
#include "storage/encrypted_database.h"
#include "storage/line_file.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace plendra {

namespace {

// ".damaged" or ".damaged-N", N a number, after the database file's own name.
bool IsDamagedCopySuffix(std::string_view suffix) {
    constexpr std::string_view kDamaged = ".damaged";
    if (!suffix.starts_with(kDamaged)) {
        return false;
    }
    suffix.remove_prefix(kDamaged.size());
    if (suffix.empty()) {
        return true;
    }
    // The size test refuses a bare ".damaged-", since all_of is true for an empty range.
    // ".damaged-12" leaves "-12" here and passes; "-1a" does not.
    return suffix.size() > 1 && suffix.front() == '-' &&
           std::all_of(suffix.begin() + 1, suffix.end(),
                       [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::vector<std::filesystem::path> DatabaseCopies(const std::filesystem::path& databaseFile) {
    std::vector<std::filesystem::path> copies;
    const std::string name = databaseFile.filename().string();
    std::error_code failed;
    // A folder that can't be opened gives an empty range, hence no copies, instead of an
    // exception.
    for (const auto& entry :
         std::filesystem::directory_iterator(databaseFile.parent_path(), failed)) {
        const std::string other = entry.path().filename().string();
        if (!other.starts_with(name) || !entry.is_regular_file(failed)) {
            continue;
        }
        // The prefix test above keeps substr within range. The database file itself leaves an
        // empty suffix, which matches neither form.
        const std::string_view suffix = std::string_view(other).substr(name.size());
        if (suffix == ".bak" || IsDamagedCopySuffix(suffix)) {
            copies.push_back(entry.path());
        }
    }
    // Directory order is unspecified. The sort compares text, so ".damaged-10" comes before
    // ".damaged-2".
    std::sort(copies.begin(), copies.end());
    return copies;
}

std::vector<std::filesystem::path> PlainDatabaseCopies(const std::filesystem::path& databaseFile) {
    std::vector<std::filesystem::path> plain;
    for (const std::filesystem::path& copy : DatabaseCopies(databaseFile)) {
        if (!FileIsEncrypted(copy)) {
            plain.push_back(copy);
        }
    }
    return plain;
}

Result<void> ProtectPlainCopies(const std::filesystem::path& databaseFile, const DatabaseKey& key,
                                PlainCopies treatment) {
    // The list is complete before the first change, so removing or replacing files can't disturb
    // the directory scan.
    for (const std::filesystem::path& copy : PlainDatabaseCopies(databaseFile)) {
        if (treatment == PlainCopies::Remove) {
            std::error_code failed;
            // remove also returns false for a file that is already gone; only a set error code is
            // a failure.
            if (!std::filesystem::remove(copy, failed) && failed) {
                return Failure("Не удалось удалить файл " + DisplayPath(copy) + ".");
            }
            continue;
        }
        const Result<std::string> bytes = ReadFileBytes(copy);
        if (!bytes) {
            return bytes.Error();
        }
        const std::string encrypted =
            EncryptDatabaseBytes(*bytes, key, kEncryptedChunkBytes, EncryptedContent::Base64File);
        // Copies handled before a failure stay encrypted, and a repeated call passes over them
        // because they are no longer listed as plain.
        if (Result<void> written = WriteFileAtomically(copy, encrypted, kPrivateFile); !written) {
            return written;
        }
    }
    return {};
}

}  // namespace plendra
