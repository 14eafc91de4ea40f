#pragma once

#include "storage/database_text.h"
#include "storage/encrypted_file.h"
#include "storage/result.h"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace plendra {

// base/db/<user>.tdb; the Windows-1251 user name becomes a UTF-8 file name.
std::filesystem::path UserDatabasePath(const std::filesystem::path& base,
                                       std::string_view userNameCp1251);

enum class LoadOutcome {
    Loaded,         // the text holds the user's database and the password matched
    WrongPassword,  // the text is empty; the caller ends the program
    Missing,        // no readable database file for this name (or an unsafe name); text empty
    Damaged,        // fewer than the 63 header lines; text empty
};

struct LoadReport {
    LoadOutcome outcome = LoadOutcome::Missing;
    // The file could not be decoded completely; the text holds what was decoded ("Ошибка!").
    bool decodingFailed = false;
    // Line 62 held the password in clear text and now holds a verifier; the file gets it at
    // the next SaveDatabase.
    bool verifierUpgraded = false;
    // For every outcome but Loaded: the message to show (UTF-8).
    std::string message;
    // Loaded from a file of the encrypted form: the key its saves are encrypted with.
    std::shared_ptr<const DatabaseKey> key;
};

// Fills text from currentDirectory/db/<user>.tdb, decoded in memory (no temporary file), and
// tests the password against line 62. A verifier that is malformed or whose count lies outside
// [verifierFloor, kVerifierCeiling] makes the file Damaged, before any key is derived. Nothing
// is written to disk.
// A file of the encrypted form is opened with the key the password gives: a damaged header, or
// key costs outside [keyFloor, kKeyCostCeiling], make it Damaged before anything is derived; a
// header whose MAC is not the key's is a WrongPassword; a chunk that fails, or a missing final
// chunk, leaves the text of the chunks before it with decodingFailed set. Line 62 is then
// tested as for the Base64 form.
LoadReport LoadDatabase(DatabaseText& text, std::string_view userNameCp1251,
                        std::string_view passwordCp1251,
                        const std::filesystem::path& currentDirectory, int verifierFloor,
                        KeyCosts keyFloor = kKeyCostFloor);
// The same with the program's floor, kVerifierFloor.
LoadReport LoadDatabase(DatabaseText& text, std::string_view userNameCp1251,
                        std::string_view passwordCp1251,
                        const std::filesystem::path& currentDirectory);

// base/db/<user>.tdb.bak: the generation before the last save.
std::filesystem::path UserBackupPath(const std::filesystem::path& base,
                                     std::string_view userNameCp1251);

// Encodes text and replaces programFolder/db/<user>.tdb atomically, private to its owner; the
// file it replaces becomes db/<user>.tdb.bak (also replaced atomically). The previous file
// stays as it was on any failure: "Ошибка!", and for a failed write a second line naming the
// file that could not be written (the database, its backup or its temporary) and why. A text
// without the header block is never written, so a failed load cannot wipe a database. With a
// key the file takes the encrypted form, with a fresh stream on every save; without one, the
// Base64 form.
Result<void> SaveDatabase(const DatabaseText& text, std::string_view userNameCp1251,
                          const std::filesystem::path& programFolder,
                          const DatabaseKey* key = nullptr);

// SaveDatabase to a user database file given by its path (plendra-cli), its backup beside it
// as <file>.bak, then the identities the change noted, in the file's form.
Result<void> SaveDatabaseFile(const DatabaseText& text, const std::filesystem::path& file,
                              const DatabaseKey* key = nullptr);

// Copies programFolder/db/<user>.tdb, byte for byte, to db/<user>.tdb.damaged (or
// .damaged-2, -3, ... when taken; an earlier copy is never replaced) and returns the copy's
// path. Run before the first save after a login that could not decode the whole file, so
// that save cannot replace the file with the part that was read.
Result<std::filesystem::path> KeepDamagedDatabase(const std::filesystem::path& programFolder,
                                                  std::string_view userNameCp1251);

}  // namespace plendra
