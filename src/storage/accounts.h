#pragma once

#include "storage/database_text.h"
#include "storage/result.h"

#include <filesystem>
#include <string_view>

namespace plendra {

inline constexpr std::size_t kMaxUserNameLength = 64;

// A user name names its database file, so it must stay a plain file name: no "/", "\", ":",
// "*", "?", "\"", "<", ">", "|", control character or byte that Windows-1251 leaves undefined
// (0x98), not "." or "..", no blank, no-break space or full stop at either end, at most 64
// characters. Error "Недопустимое имя пользователя." otherwise.
Result<void> CheckUserName(std::string_view nameCp1251);

// The new-user window's "Сохранить": refuses a name whose database file exists
// ("Пользователь с таким именем уже существует!"), an empty name or password ("Не задано имя
// или пароль!") and an unsafe name; then writes the template database (currentDirectory/db/
// default.tdb) with a new verifier on line 62 as programFolder/db/<name>.tdb, and appends the
// name to currentDirectory/db/list.tpc (created when missing; a name already listed is not
// added twice). Nothing is written when a step fails; if the list cannot be written the new
// database file is removed again.
// A database file whose name is not listed is what an interrupted creation leaves: when the
// typed password opens it, the name is listed and the file kept as it is (the creation is
// completed); otherwise the name stays refused.
Result<void> CreateUser(std::string_view nameCp1251, std::string_view passwordCp1251,
                        const std::filesystem::path& programFolder,
                        const std::filesystem::path& currentDirectory);

// The same with another verifier work factor; a lower one is also the lowest count a verifier
// it checks may hold (else kVerifierFloor). For tests.
Result<void> CreateUser(std::string_view nameCp1251, std::string_view passwordCp1251,
                        const std::filesystem::path& programFolder,
                        const std::filesystem::path& currentDirectory, int verifierIterations);

// The names of currentDirectory/db/list.tpc in their order; a missing file is an empty list.
Result<Lines> ReadUserList(const std::filesystem::path& currentDirectory);

// Notes nameCp1251 as the user who logged in last, in currentDirectory/db/last.tpc: one line,
// private and replaced atomically, beside the users' files and never inside one.
Result<void> WriteLastUser(const std::filesystem::path& currentDirectory,
                           std::string_view nameCp1251);
// The name WriteLastUser noted; empty when there is none or it cannot be read.
std::string ReadLastUser(const std::filesystem::path& currentDirectory);

// base/db/list.tpc, base/db/last.tpc and base/db/default.tdb.
std::filesystem::path UserListPath(const std::filesystem::path& base);
std::filesystem::path LastUserPath(const std::filesystem::path& base);
std::filesystem::path TemplateDatabasePath(const std::filesystem::path& base);

}  // namespace plendra
