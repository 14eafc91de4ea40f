#include "storage/accounts.h"

#include "storage/line_file.h"
#include "storage/password.h"
#include "storage/user_database.h"

#include <algorithm>
#include <cstdint>
#include <system_error>

namespace plendra {
namespace {

constexpr char kNoBreakSpace = '\xA0';
constexpr char kUndefinedInCp1251 = '\x98';

bool IsForbiddenInName(char c) {
    // Plain char may be signed, and then a Cyrillic letter such as 0xC0 would be negative and fall
    // below 0x20; the unsigned byte keeps it allowed.
    const auto byte = std::uint8_t(c);
    return byte < 0x20 || byte == 0x7F || c == kUndefinedInCp1251 ||
           std::string_view("/\\:*?\"<>|").find(c) != std::string_view::npos;
}

bool Listed(const Lines& names, std::string_view nameCp1251) {
    // Compares bytes, so names that differ only in letter case count as different.
    return std::find(names.begin(), names.end(), nameCp1251) != names.end();
}

// Rewrites the whole list file, so names must hold every existing entry; taking a copy leaves the
// caller's list alone.
Result<void> ListUser(Lines names, std::string_view nameCp1251,
                      const std::filesystem::path& currentDirectory) {
    names.emplace_back(nameCp1251);
    return WriteLineFile(UserListPath(currentDirectory), names, kPrivateFile);
}

// The name has a database file. Listed, it is taken; unlisted, it is the file of a creation
// killed before the list was written, which the one who chose the password may complete.
Result<void> CompleteInterruptedCreation(std::string_view nameCp1251,
                                         std::string_view passwordCp1251,
                                         const std::filesystem::path& programFolder,
                                         const std::filesystem::path& currentDirectory,
                                         int verifierFloor) {
    const Error taken = Refusal("Пользователь с таким именем уже существует!");
    const Result<Lines> users = ReadUserList(currentDirectory);
    // A list that cannot be read gives no proof that the name is unlisted, so the name counts as
    // taken.
    if (!users || Listed(*users, nameCp1251) || passwordCp1251.empty()) {
        return taken;
    }
    DatabaseText text;
    const LoadReport opened =
        LoadDatabase(text, nameCp1251, passwordCp1251, programFolder, verifierFloor);
    // The file must be whole and carry a verifier: a clear-text line 62 was never written by
    // a creation.
    if (opened.outcome != LoadOutcome::Loaded || opened.decodingFailed || opened.verifierUpgraded) {
        return taken;
    }
    return ListUser(*users, nameCp1251, currentDirectory);
}

}  // namespace

std::filesystem::path UserListPath(const std::filesystem::path& base) {
    return base / "db" / "list.tpc";
}

std::filesystem::path TemplateDatabasePath(const std::filesystem::path& base) {
    return base / "db" / "default.tdb";
}

Result<void> CheckUserName(std::string_view nameCp1251) {
    const Error refused = Refusal("Недопустимое имя пользователя.");
    // The empty test has to come before front() and back() below, which are undefined on an empty
    // view.
    if (nameCp1251.empty() || nameCp1251.size() > kMaxUserNameLength || nameCp1251 == "." ||
        nameCp1251 == "..") {
        return refused;
    }
    const auto atEdge = [](char c) { return c == ' ' || c == kNoBreakSpace || c == '.'; };
    if (atEdge(nameCp1251.front()) || atEdge(nameCp1251.back()) ||
        std::any_of(nameCp1251.begin(), nameCp1251.end(), IsForbiddenInName)) {
        return refused;
    }
    return {};
}

Result<void> CreateUser(std::string_view nameCp1251, std::string_view passwordCp1251,
                        const std::filesystem::path& programFolder,
                        const std::filesystem::path& currentDirectory) {
    return CreateUser(nameCp1251, passwordCp1251, programFolder, currentDirectory,
                      kVerifierIterations);
}

Result<void> CreateUser(std::string_view nameCp1251, std::string_view passwordCp1251,
                        const std::filesystem::path& programFolder,
                        const std::filesystem::path& currentDirectory, int verifierIterations) {
    const bool nameUsable = CheckUserName(nameCp1251).Ok();
    const std::filesystem::path database = UserDatabasePath(programFolder, nameCp1251);
    std::error_code ignored;
    if (nameUsable && std::filesystem::exists(database, ignored)) {
        return CompleteInterruptedCreation(nameCp1251, passwordCp1251, programFolder,
                                           currentDirectory,
                                           std::min(verifierIterations, kVerifierFloor));
    }
    if (nameCp1251.empty() || passwordCp1251.empty()) {
        return Refusal("Не задано имя или пароль!");
    }
    if (!nameUsable) {
        return Refusal("Недопустимое имя пользователя.");
    }

    const std::filesystem::path templateFile = TemplateDatabasePath(currentDirectory);
    Result<Lines> templateLines = ReadLineFile(templateFile);
    if (!templateLines) {
        return Refusal("Не удалось прочитать шаблон базы данных " + DisplayPath(templateFile) +
                       ".");
    }
    Lines text = std::move(templateLines).Value();
    if (text.size() < DatabaseText::kHeaderLines) {
        return Refusal("Шаблон базы данных " + DisplayPath(templateFile) + " повреждён.");
    }
    Result<Lines> users = ReadUserList(currentDirectory);
    if (!users) {
        return users.Error();
    }

    text[DatabaseText::kVerifierLine] = MakePasswordVerifier(passwordCp1251, verifierIterations);
    if (Result<void> saved = SaveDatabase(DatabaseText(std::move(text)), nameCp1251, programFolder);
        !saved) {
        return saved;
    }
    if (Listed(*users, nameCp1251)) {
        return {};
    }
    if (Result<void> listed = ListUser(std::move(users).Value(), nameCp1251, currentDirectory);
        !listed) {
        // A database nobody can choose at login would only block the name.
        std::filesystem::remove(database, ignored);
        return listed.Error();
    }
    return {};
}

std::filesystem::path LastUserPath(const std::filesystem::path& base) {
    return base / "db" / "last.tpc";
}

Result<void> WriteLastUser(const std::filesystem::path& currentDirectory,
                           std::string_view nameCp1251) {
    return WriteLineFile(LastUserPath(currentDirectory), {std::string(nameCp1251)}, kPrivateFile);
}

std::string ReadLastUser(const std::filesystem::path& currentDirectory) {
    std::error_code ignored;
    if (!std::filesystem::exists(LastUserPath(currentDirectory), ignored)) {
        return {};
    }
    const Result<Lines> lines = ReadLineFile(LastUserPath(currentDirectory));
    return lines && !lines->empty() ? lines->front() : std::string();
}

Result<Lines> ReadUserList(const std::filesystem::path& currentDirectory) {
    const std::filesystem::path file = UserListPath(currentDirectory);
    std::error_code ignored;
    // Only a certain absence means an empty list. When existence cannot be determined,
    // ReadLineFile decides; taking that case for empty would let ListUser overwrite the other
    // names.
    if (!std::filesystem::exists(file, ignored) && !ignored) {
        return Lines{};
    }
    return ReadLineFile(file);
}

}  // namespace plendra
