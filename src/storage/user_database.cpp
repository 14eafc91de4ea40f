#include "storage/user_database.h"

#include "storage/accounts.h"
#include "storage/cp1251_text.h"
#include "storage/database_file.h"
#include "storage/line_file.h"
#include "storage/password.h"
#include "storage/record_identities.h"

namespace plendra {

namespace {
constexpr const char* kUnavailableMessage =
    "Файл базы данных пользователя отсутствует или повреждён.";
}

std::filesystem::path UserDatabasePath(const std::filesystem::path& base,
                                       std::string_view userNameCp1251) {
    return base / "db" / PathFromCp1251(std::string(userNameCp1251) + ".tdb");
}

LoadReport LoadDatabase(DatabaseText& text, std::string_view userNameCp1251,
                        std::string_view passwordCp1251,
                        const std::filesystem::path& currentDirectory) {
    return LoadDatabase(text, userNameCp1251, passwordCp1251, currentDirectory, kVerifierFloor);
}

LoadReport LoadDatabase(DatabaseText& text, std::string_view userNameCp1251,
                        std::string_view passwordCp1251,
                        const std::filesystem::path& currentDirectory, int verifierFloor) {
    text.Clear();
    LoadReport report;
    if (const Result<void> safe = CheckUserName(userNameCp1251); !safe) {
        report.outcome = LoadOutcome::Missing;
        report.message = safe.Error().message;
        return report;
    }
    const std::filesystem::path file = UserDatabasePath(currentDirectory, userNameCp1251);
    // Decoded straight from the file's pieces, and split where the bytes lie.
    Result<DecodedText> decoded = ReadDatabaseText(file);
    if (!decoded) {
        report.outcome = LoadOutcome::Missing;
        report.message = kUnavailableMessage;
        return report;
    }
    report.decodingFailed = !decoded->ok;
    DatabaseText loaded = std::move(decoded.Value().text);
    if (!loaded.HasHeader()) {
        report.outcome = LoadOutcome::Damaged;
        report.message = kUnavailableMessage;
        return report;
    }
    const std::string_view verifier = loaded.Line(DatabaseText::kVerifierLine);
    if (!VerifierUsable(verifier, verifierFloor)) {
        report.outcome = LoadOutcome::Damaged;
        report.message = kUnavailableMessage;
        return report;
    }
    if (!PasswordMatches(passwordCp1251, verifier)) {
        report.outcome = LoadOutcome::WrongPassword;
        report.message = "Неправильный пароль! Программа будет закрыта!";
        return report;
    }
    if (IsClearTextPassword(verifier)) {
        loaded.SetLine(DatabaseText::kVerifierLine, MakePasswordVerifier(passwordCp1251));
        report.verifierUpgraded = true;
    }
    text.Assign(std::move(loaded));
    report.outcome = LoadOutcome::Loaded;
    return report;
}

std::filesystem::path UserBackupPath(const std::filesystem::path& base,
                                     std::string_view userNameCp1251) {
    std::filesystem::path file = UserDatabasePath(base, userNameCp1251);
    file += ".bak";
    return file;
}

Result<void> SaveDatabase(const DatabaseText& text, std::string_view userNameCp1251,
                          const std::filesystem::path& programFolder) {
    if (!CheckUserName(userNameCp1251)) {
        return Refusal("Ошибка!");
    }
    return SaveDatabaseFile(text, UserDatabasePath(programFolder, userNameCp1251));
}

Result<void> SaveDatabaseFile(const DatabaseText& text, const std::filesystem::path& file) {
    const Error failed = Refusal("Ошибка!");
    if (!text.HasHeader()) {
        return failed;
    }
    // Encoded from the lines as the file is written, a buffer at a time.
    const auto content = [&text](const ByteSink& write) { return WriteEncodedText(text, write); };
    std::filesystem::path backup = file;
    backup += ".bak";
    const AtomicWrite how{FileAccess::Private, backup};
    if (const Result<void> written = WriteFileAtomicallyFrom(file, content, how); !written) {
        // Which file could not be written, the database, its backup or its temporary, and why.
        return Refusal(failed.message + "\n" + written.Error().message);
    }
    SaveNotedIdentities(text, file);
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
        copy += n == 1 ? std::string(".damaged") : ".damaged-" + std::to_string(n);
        return copy;
    };
    return WriteNewFile(nameFor, *bytes, FileAccess::Private);
}

}  // namespace plendra
