/*
 * Reads and writes the small files beside a database in whichever form the database has, plain or
 * encrypted. Reading goes by the file's own header and writing by whether a key is given, so a
 * null key means plain text on output but is still accepted on input as long as the file is plain.
 * Conversion joins the two: it reads with the old key and writes with the new one.
 */
#include "storage/companion_file.h"

#include "storage/atomic_write.h"
#include "storage/encrypted_database.h"
#include "storage/line_file.h"

namespace plendra {

namespace {

Error Unreadable(const std::filesystem::path& file) {
    return Failure("Файл " + DisplayPath(file) +
                   " зашифрован другим ключом или повреждён: его содержимое не прочитать.");
}

// Swaps the last extension only: db/anna.x with ".ids" gives db/anna.ids.
std::filesystem::path Beside(const std::filesystem::path& databaseFile, std::string_view suffix) {
    std::filesystem::path file = databaseFile;
    file.replace_extension(suffix);
    return file;
}

}  // namespace

std::vector<std::filesystem::path> CompanionFiles(const std::filesystem::path& databaseFile) {
    return {Beside(databaseFile, ".ids"), Beside(databaseFile, ".sync")};
}

Result<std::string> ReadCompanionFile(const std::filesystem::path& file, const DatabaseKey* key) {
    Result<std::string> bytes = ReadFileBytes(file);
    // A failed read and a plain text leave by the same return; key plays no part in either.
    if (!bytes || !IsEncryptedDatabaseFile(*bytes)) {
        return bytes;
    }
    // No key is derived here: the file was written with the database's own key.
    const std::optional<EncryptedHeader> header = ReadEncryptedHeader(*bytes, kLowestKeyCosts);
    // The order matters: the null and header tests come first because the later ones dereference
    // both. Salt and costs must match before the MAC is checked with the key.
    if (key == nullptr || !header || header->salt != key->Salt() || header->costs != key->Costs() ||
        !HeaderMacMatches(*header, *key)) {
        return Unreadable(file);
    }
    DecryptedFile decrypted =
        DecryptChunks(*header, std::string_view(*bytes).substr(kEncryptedHeaderBytes), *key);
    if (!decrypted.ok) {
        return Unreadable(file);
    }
    return std::move(decrypted.bytes);
}

Result<void> ReadCompanionFileInPieces(const std::filesystem::path& file, const DatabaseKey* key,
                                       std::size_t pieceSize,
                                       const std::function<bool(std::string_view)>& consume) {
    if (!FileIsEncrypted(file)) {
        return ReadFileInPieces(file, pieceSize, consume);
    }
    const Result<std::string> text = ReadCompanionFile(file, key);
    if (!text) {
        return text.Error();
    }
    // The whole text is one piece, so the answer of consume has no later piece to stop. An empty
    // text still gives one call.
    consume(*text);
    return {};
}

Result<void> WriteCompanionFile(const std::filesystem::path& file, std::string_view text,
                                const DatabaseKey* key) {
    if (key == nullptr) {
        return WriteFileAtomically(file, text, kPrivateFile);
    }
    return WriteFileAtomically(file, EncryptDatabaseBytes(text, *key), kPrivateFile);
}

Result<void> ConvertCompanionFiles(const std::filesystem::path& databaseFile,
                                   const DatabaseKey* from, const DatabaseKey* to) {
    for (const std::filesystem::path& file : CompanionFiles(databaseFile)) {
        std::error_code missing;
        // With the error code the check doesn't throw; a file whose state can't be determined
        // counts as absent.
        if (!std::filesystem::exists(file, missing)) {
            continue;
        }
        const Result<std::string> text = ReadCompanionFile(file, from);
        if (!text) {
            continue;
        }
        // Files converted before the failure stay in the new form; nothing is rolled back.
        if (Result<void> written = WriteCompanionFile(file, *text, to); !written) {
            return written;
        }
    }
    return {};
}

}  // namespace plendra
