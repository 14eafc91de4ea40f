#include "storage/folder_tidying.h"

#include "storage/atomic_write.h"

#include <system_error>

namespace plendra {

void TidyProgramFolders(const std::filesystem::path& programFolder,
                        const std::filesystem::path& currentDirectory) {
    for (const std::filesystem::path& base : {programFolder, currentDirectory}) {
        // Every folder a save replaces files in: the databases, the alarm files, the rates
        // (in base itself), the CSV import's contact files and the exports.
        for (const std::filesystem::path& folder :
             {base, base / "db", base / "alarms", base / "contacts", base / "export" / "notes",
              base / "export" / "links", base / "export" / "contacts"}) {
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
