#pragma once

#include "storage/encrypted_file.h"
#include "storage/password.h"
#include "storage/result.h"

#include <filesystem>
#include <memory>
#include <string_view>

namespace plendra {

// How a user database file's form was changed, or why it was left as it was.
enum class ConversionOutcome {
    Converted,
    AlreadyInForm,  // the file has the form asked for; nothing was written
    WrongPassword,  // the password is not the file's (its key, or line 62)
    Damaged,        // the file cannot be read whole or holds no header with a verifier
    NoMemory,       // the memory the key's costs ask for cannot be had
};

struct Conversion {
    ConversionOutcome outcome = ConversionOutcome::Damaged;
    // Converted: the key the file now has (encrypted) or had (decrypted), for its copies and
    // the files beside it.
    std::shared_ptr<const DatabaseKey> key;
};

// The bounds a conversion checks and the costs of a new key; tests lower them.
struct ConversionCosts {
    int verifierFloor = kVerifierFloor;
    KeyCosts keyFloor = kKeyCostFloor;
    KeyCosts newKey = kDefaultKeyCosts;
};

// Replaces a file of the Base64 form by the encrypted form of its text under a new key of the
// password, atomically and private to its owner. Nothing is written unless the file decodes
// whole to a text with a header whose line 62 the password matches. Its copies and the files
// beside it are the caller's (ProtectPlainCopies, ConvertCompanionFiles). The errors of reading and
// writing the file.
Result<Conversion> EncryptDatabaseFile(const std::filesystem::path& file,
                                       std::string_view passwordCp1251,
                                       const ConversionCosts& costs = {});

// Replaces a file of the encrypted form by the Base64 form of its text, atomically and private
// to its owner: nothing is written unless every chunk passes and line 62 matches the password.
// A kept copy of a Base64 file gets its bytes back as they were. The errors of reading and
// writing the file.
Result<Conversion> DecryptDatabaseFile(const std::filesystem::path& file,
                                       std::string_view passwordCp1251,
                                       const ConversionCosts& costs = {});

}  // namespace plendra
