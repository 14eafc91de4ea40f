#pragma once

#include <filesystem>

namespace plendra {

// Start-up care of the folders the program writes, run once this instance holds the program
// folder's lock (no other instance can be writing there): removes the temporary files a
// killed run left in the program folder, db/, alarms/, contacts/ and export/notes, links and
// contacts of both bases, and makes db/ private to its owner (0700), whatever the umask made
// it. The lock file and every other file stay.
void TidyProgramFolders(const std::filesystem::path& programFolder,
                        const std::filesystem::path& currentDirectory);

}  // namespace plendra
