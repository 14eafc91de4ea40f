#include "storage/program_folder.h"

#include "storage/atomic_write.h"

#include <system_error>

namespace plendra {

void TidyProgramFolders(const std::filesystem::path& programFolder,
                        const std::filesystem::path& currentDirectory) {
    for (const std::filesystem::path& base : {programFolder, currentDirectory}) {
        for (const std::filesystem::path& folder : {base, base / "db", base / "alarms"}) {
            RemoveLeftoverTemporaries(folder);
        }
        std::error_code ignored;
        if (std::filesystem::is_directory(base / "db", ignored)) {
            std::filesystem::permissions(base / "db", std::filesystem::perms::owner_all,
                                         std::filesystem::perm_options::replace, ignored);
        }
    }
}

}  // namespace plendra
