#pragma once

#include <filesystem>
#include <vector>

namespace plendra {

// The earlier releases' folders below base that the all-in-one window reads: calend (with its
// repeat folders) and todo.
std::vector<std::filesystem::path> AllInOneFolders(const std::filesystem::path& base);
// The one the next-31-days window reads: calend.
std::vector<std::filesystem::path> NextDaysFolders(const std::filesystem::path& base);

// True when not one of folders is there: an installation that never held an earlier release's
// data, for which an overview of that data has nothing to show.
bool NoneIsThere(const std::vector<std::filesystem::path>& folders);

}  // namespace plendra
