/*
 * Names the folders under a base folder that each overview reads, and tests whether a list of them
 * is wholly absent.
 */
#include "overviews/legacy_overview_folders.h"

#include "import/legacy_files.h"

#include <algorithm>
#include <system_error>

namespace plendra {

std::vector<std::filesystem::path> AllInOneFolders(const std::filesystem::path& base) {
    return {LegacyOneOffFolder(base), LegacyTasksFolder(base)};
}

std::vector<std::filesystem::path> NextDaysFolders(const std::filesystem::path& base) {
    return {LegacyOneOffFolder(base)};
}

bool NoneIsThere(const std::vector<std::filesystem::path>& folders) {
    return std::none_of(folders.begin(), folders.end(), [](const std::filesystem::path& folder) {
        // With the error code a path that cannot be examined counts as absent instead of throwing.
        std::error_code error;
        return std::filesystem::is_directory(folder, error);
    });
}

}  // namespace plendra
