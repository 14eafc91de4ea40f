/*
 * Changes a user database file from the Base64 form to the encrypted one and back, in place. Both
 * directions read the whole file, look at its form, check the password and the content, and write
 * only as the last step, so a refusal leaves the file as it was. Failed reads and writes come back
 * as errors, while every other refusal is an ordinary result with its outcome set.
 */
#include "storage/form_conversion.h"

#include "storage/atomic_write.h"
#include "storage/database_file.h"
#include "storage/encrypted_database.h"
#include "storage/line_file.h"

#include <string>

namespace plendra {

namespace {

// Whether text is a database whose line 62 lets the password in; Damaged or WrongPassword
// when not.
std::optional<ConversionOutcome> RefusedText(const DatabaseText& text,
                                             std::string_view passwordCp1251, int verifierFloor) {
    // The order matters: a missing header or an unusable verifier counts as damage, so the
    // password is compared only with a verifier that can judge it.
    if (!text.HasHeader() ||
        !VerifierUsable(text.Line(DatabaseText::kVerifierLine), verifierFloor)) {
        return ConversionOutcome::Damaged;
    }
    if (!PasswordMatches(passwordCp1251, text.Line(DatabaseText::kVerifierLine))) {
        return ConversionOutcome::WrongPassword;
    }
    return std::nullopt;
}

// The key stays null here; the two conversions set it only on their way to Converted.
Conversion Outcome(ConversionOutcome outcome) {
    Conversion conversion;
    conversion.outcome = outcome;
    return conversion;
}

}  // namespace

Result<Conversion> EncryptDatabaseFile(const std::filesystem::path& file,
                                       std::string_view passwordCp1251,
                                       const ConversionCosts& costs) {
    const Result<std::string> bytes = ReadFileBytes(file);
    if (!bytes) {
        return bytes.Error();
    }
    // This comes before any password check, so AlreadyInForm says nothing about whether the
    // password is right.
    if (IsEncryptedDatabaseFile(*bytes)) {
        return Outcome(ConversionOutcome::AlreadyInForm);
    }
    const DecodedText decoded = DecodeDatabaseText(*bytes);
    if (!decoded.ok) {
        return Outcome(ConversionOutcome::Damaged);
    }
    if (const auto refused = RefusedText(decoded.text, passwordCp1251, costs.verifierFloor)) {
        return Outcome(*refused);
    }
    Result<DatabaseKey> key = DatabaseKey::DeriveNew(passwordCp1251, costs.newKey);
    if (!key) {
        return Outcome(ConversionOutcome::NoMemory);
    }
    Conversion converted = Outcome(ConversionOutcome::Converted);
    // The key must be in place before the write, because content reads it through the captured
    // reference while the file is being written.
    converted.key = std::make_shared<const DatabaseKey>(std::move(key).Value());
    const auto content = [&](const ByteSink& write) {
        return WriteEncryptedText(decoded.text, *converted.key, write);
    };
    if (Result<void> written = WriteFileAtomicallyFrom(file, content, kPrivateFile); !written) {
        return written.Error();
    }
    return converted;
}

Result<Conversion> DecryptDatabaseFile(const std::filesystem::path& file,
                                       std::string_view passwordCp1251,
                                       const ConversionCosts& costs) {
    const Result<std::string> bytes = ReadFileBytes(file);
    if (!bytes) {
        return bytes.Error();
    }
    if (!IsEncryptedDatabaseFile(*bytes)) {
        return Outcome(ConversionOutcome::AlreadyInForm);
    }
    const OpenedHeader opened = OpenEncryptedHeader(*bytes, passwordCp1251, costs.keyFloor);
    switch (opened.opening) {
        case EncryptedOpening::Opened:
            break;
        case EncryptedOpening::Damaged:
            return Outcome(ConversionOutcome::Damaged);
        case EncryptedOpening::WrongPassword:
            return Outcome(ConversionOutcome::WrongPassword);
        case EncryptedOpening::NoMemory:
            return Outcome(ConversionOutcome::NoMemory);
    }
    // The chunks start after the 133 header bytes (69 of fields, then 32 and 32). The header and
    // key may be dereferenced because every opening but Opened has returned above.
    const DecryptedFile decrypted = DecryptChunks(
        *opened.header, std::string_view(*bytes).substr(kEncryptedHeaderBytes), *opened.key);
    // The chunks read before a failure are dropped, so a shortened text never replaces the file.
    if (!decrypted.ok) {
        return Outcome(ConversionOutcome::Damaged);
    }
    std::string plainFile;
    if (opened.header->content == EncryptedContent::Base64File) {
        // A kept copy goes back to the bytes it had, damaged or not: its key proved the
        // password, and its line 62 does too where it can be read.
        const DecodedText copy = DecodeDatabaseText(decrypted.bytes);
        // Only WrongPassword stops a kept copy; Damaged is let through, and copy.ok is not
        // consulted.
        if (RefusedText(copy.text, passwordCp1251, costs.verifierFloor) ==
            ConversionOutcome::WrongPassword) {
            return Outcome(ConversionOutcome::WrongPassword);
        }
        // These bytes are a Base64 file already; encoding them again would wrap them twice.
        plainFile = decrypted.bytes;
    } else {
        // The parsed text serves only the check; the file is encoded from the decrypted bytes
        // themselves.
        const DatabaseText text = DatabaseText::FromBytes(decrypted.bytes);
        if (const auto refused = RefusedText(text, passwordCp1251, costs.verifierFloor)) {
            return Outcome(*refused);
        }
        plainFile = EncodeDatabaseFile(decrypted.bytes);
    }
    if (Result<void> written = WriteFileAtomically(file, plainFile, kPrivateFile); !written) {
        return written.Error();
    }
    Conversion converted = Outcome(ConversionOutcome::Converted);
    converted.key = opened.key;
    return converted;
}

}  // namespace plendra
