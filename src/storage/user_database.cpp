/*
 * Opens a user's database file with a password and writes it back. Loading checks the name, reads
 * the encrypted or the Base64 form into a DecodedText, puts both through the same header and
 * password tests, and hands the text over once the last of them has passed. The report carries the
 * key of an encrypted file, which the caller passes to the save so that the file keeps its form.
 * Saving streams the text through an encoder into an atomic replacement and then saves the noted
 * identities. A damaged file can be copied aside before a save replaces it.
 */
#include "storage/user_database.h"

#include "storage/accounts.h"
#include "storage/background_sink.h"
#include "storage/cp1251_text.h"
#include "storage/database_file.h"
#include "storage/database_text_splitter.h"
#include "storage/encrypted_database.h"
#include "storage/line_file.h"
#include "storage/password.h"
#include "storage/record_identities.h"

#include <optional>

namespace plendra {

namespace {
constexpr const char* kUnavailableMessage =
    "Файл базы данных пользователя отсутствует или повреждён.";
constexpr const char* kWrongPasswordMessage = "Неправильный пароль! Программа будет закрыта!";
constexpr const char* kNoMemoryForKeyMessage =
    "Не хватает памяти для ключа шифрования файла базы данных.";

// The text of a file of the encrypted form, or the outcome that stops the login.
struct EncryptedLoad {
    // Set when the file was opened; while it is empty, failure and message tell why. Their
    // defaults describe a file that could not be read.
    std::optional<DecodedText> decoded;
    LoadOutcome failure = LoadOutcome::Missing;
    std::string message = kUnavailableMessage;
    std::shared_ptr<const DatabaseKey> key;
};

// Each chunk's bytes are split into lines as soon as they are decrypted, as a Base64 file's
// pieces are split as they are decoded.
EncryptedLoad OpenEncryptedFile(const std::filesystem::path& file, std::string_view passwordCp1251,
                                KeyCosts keyFloor) {
    std::string plain;
    DatabaseText::Splitter splitter;
    std::error_code unknown;
    // The file's size is a guess at the room needed. When it cannot be read, nothing is reserved
    // and plain grows as the chunks come.
    if (const std::uintmax_t size = std::filesystem::file_size(file, unknown); !unknown) {
        plain.reserve(std::size_t(size));
        splitter.Reserve(std::size_t(size));
    }
    // The splitter gets the whole text so far, not just the new chunk, since appending may move
    // plain's bytes. After chunks of 100 and 50 bytes it has been given 100 bytes, then 150.
    const auto take = [&](std::string_view bytes) {
        plain.append(bytes);
        splitter.Add(plain);
    };
    const Result<EncryptedTextRead> read = ReadEncryptedText(file, passwordCp1251, keyFloor, take);
    EncryptedLoad opened;
    if (!read) {
        return opened;
    }
    switch (read->opening) {
        case EncryptedOpening::Opened:
            break;
        case EncryptedOpening::Damaged:
            opened.failure = LoadOutcome::Damaged;
            return opened;
        case EncryptedOpening::WrongPassword:
            opened.failure = LoadOutcome::WrongPassword;
            opened.message = kWrongPasswordMessage;
            return opened;
        // The outcome stays Missing; the message alone tells this case from an unreadable file.
        case EncryptedOpening::NoMemory:
            opened.message = kNoMemoryForKeyMessage;
            return opened;
    }
    DecodedText decoded;
    // An incomplete read still gives its text: ok becomes false, and LoadDatabase reports that as
    // decodingFailed.
    decoded.ok = read->Complete();
    decoded.text = splitter.Finish(std::move(plain));
    opened.decoded = std::move(decoded);
    opened.key = read->key;
    return opened;
}
}  // namespace

std::filesystem::path UserDatabasePath(const std::filesystem::path& base,
                                       std::string_view userNameCp1251) {
    // The suffix is added before the conversion, so the whole file name is converted at once. The
    // name is not checked here; the functions that open or write files call CheckUserName first.
    return base / "db" / PathFromCp1251(std::string(userNameCp1251) + ".tdb");
}

LoadReport LoadDatabase(DatabaseText& text, std::string_view userNameCp1251,
                        std::string_view passwordCp1251,
                        const std::filesystem::path& currentDirectory) {
    return LoadDatabase(text, userNameCp1251, passwordCp1251, currentDirectory, kVerifierFloor);
}

LoadReport LoadDatabase(DatabaseText& text, std::string_view userNameCp1251,
                        std::string_view passwordCp1251,
                        const std::filesystem::path& currentDirectory, int verifierFloor,
                        KeyCosts keyFloor) {
    // Cleared before the first test, so that each early return below leaves the caller an empty
    // text.
    text.Clear();
    LoadReport report;
    if (const Result<void> safe = CheckUserName(userNameCp1251); !safe) {
        report.outcome = LoadOutcome::Missing;
        report.message = safe.Error().message;
        return report;
    }
    const std::filesystem::path file = UserDatabasePath(currentDirectory, userNameCp1251);
    std::optional<DecodedText> decoded;
    std::shared_ptr<const DatabaseKey> key;
    if (FileIsEncrypted(file)) {
        EncryptedLoad opened = OpenEncryptedFile(file, passwordCp1251, keyFloor);
        if (!opened.decoded) {
            report.outcome = opened.failure;
            report.message = std::move(opened.message);
            return report;
        }
        decoded = std::move(opened.decoded);
        key = std::move(opened.key);
    } else if (Result<DecodedText> read = ReadDatabaseText(file); read) {
        // Decoded straight from the file's pieces, and split where the bytes lie.
        decoded = std::move(read).Value();
    } else {
        report.outcome = LoadOutcome::Missing;
        report.message = kUnavailableMessage;
        return report;
    }
    // Set before the tests below, so a Damaged or WrongPassword report can carry it too. A partly
    // decoded text goes on as long as its header and verifier came through.
    report.decodingFailed = !decoded->ok;
    // Kept apart from text until the password has matched.
    DatabaseText loaded = std::move(decoded->text);
    if (!loaded.HasHeader()) {
        report.outcome = LoadOutcome::Damaged;
        report.message = kUnavailableMessage;
        return report;
    }
    // Read after the header test, which makes sure that this line exists.
    const std::string_view verifier = loaded.Line(DatabaseText::kVerifierLine);
    if (!VerifierUsable(verifier, verifierFloor)) {
        report.outcome = LoadOutcome::Damaged;
        report.message = kUnavailableMessage;
        return report;
    }
    if (!PasswordMatches(passwordCp1251, verifier)) {
        report.outcome = LoadOutcome::WrongPassword;
        report.message = kWrongPasswordMessage;
        return report;
    }
    if (IsClearTextPassword(verifier)) {
        // This changes the text in memory only. verifier is a view of the line replaced here, so
        // it must not be read afterwards.
        loaded.SetLine(DatabaseText::kVerifierLine, MakePasswordVerifier(passwordCp1251));
        report.verifierUpgraded = true;
    }
    text.Assign(std::move(loaded));
    report.outcome = LoadOutcome::Loaded;
    report.key = std::move(key);
    return report;
}

std::filesystem::path UserBackupPath(const std::filesystem::path& base,
                                     std::string_view userNameCp1251) {
    std::filesystem::path file = UserDatabasePath(base, userNameCp1251);
    // Appended to the whole name: "a.tdb" becomes "a.tdb.bak", where replacing the extension would
    // give "a.bak".
    file += ".bak";
    return file;
}

Result<void> SaveDatabase(const DatabaseText& text, std::string_view userNameCp1251,
                          const std::filesystem::path& programFolder, const DatabaseKey* key) {
    if (!CheckUserName(userNameCp1251)) {
        return Refusal("Ошибка!");
    }
    return SaveDatabaseFile(text, UserDatabasePath(programFolder, userNameCp1251), key);
}

Result<void> SaveDatabaseFile(const DatabaseText& text, const std::filesystem::path& file,
                              const DatabaseKey* key) {
    const Error failed = Refusal("Ошибка!");
    if (!text.HasHeader()) {
        return failed;
    }
    // Made from the lines a buffer at a time, and written on a second thread while the next
    // bytes are made.
    const auto content = [&text, key](const ByteSink& write) {
        // The sink lives within one call of content, so its work is over before the atomic write
        // goes on to finish the file.
        BackgroundSink background(write);
        const ByteSink add = [&background](std::string_view bytes) {
            return background.Add(bytes);
        };
        const bool made =
            key != nullptr ? WriteEncryptedText(text, *key, add) : WriteEncodedText(text, add);
        // Finish stands first so that it also runs when the encoder failed; with the operands
        // swapped, && would skip it. Both must succeed for the new file to count as written.
        return background.Finish() && made;
    };
    std::filesystem::path backup = file;
    backup += ".bak";
    const AtomicWrite how{FileAccess::Private, backup};
    if (const Result<void> written = WriteFileAtomicallyFrom(file, content, how); !written) {
        // Which file could not be written, the database, its backup or its temporary, and why.
        return Refusal(failed.message + "\n" + written.Error().message);
    }
    // Reached after a successful write only, so a failed save does not store identities for a text
    // that is not on disk.
    SaveNotedIdentities(text, file, key);
    return {};
}

Result<std::filesystem::path> KeepDamagedDatabase(const std::filesystem::path& programFolder,
                                                  std::string_view userNameCp1251) {
    if (const Result<void> safe = CheckUserName(userNameCp1251); !safe) {
        return safe.Error();
    }
    const std::filesystem::path file = UserDatabasePath(programFolder, userNameCp1251);
    const Result<std::string> bytes = ReadFileBytes(file);
    if (!bytes) {
        return bytes.Error();
    }
    // Never a name ending in ".tdb": that would be another user's database.
    const auto nameFor = [&file](int n) {
        std::filesystem::path copy = file;
        // For "a.tdb" the names tried are "a.tdb.damaged" for 1, "a.tdb.damaged-2" for 2 and so
        // on.
        copy += n == 1 ? std::string(".damaged") : ".damaged-" + std::to_string(n);
        return copy;
    };
    return WriteNewFile(nameFor, *bytes, FileAccess::Private);
}

}  // namespace plendra
