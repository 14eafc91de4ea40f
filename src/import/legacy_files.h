#pragma once

#include "storage/database_text.h"
#include "storage/result.h"

#include <array>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace plendra {

// The earlier releases kept every record in a small file of its own, one folder per kind, with
// a list file "list.tpc" naming the records of the folder, one base name per line.
inline constexpr std::string_view kLegacyListFile = "list.tpc";
inline constexpr std::string_view kLegacyRecordExtension = ".tpp";  // contacts, calendar
inline constexpr std::string_view kLegacyTaskExtension = ".tpt";

// The legacy folders below a base folder.
std::filesystem::path LegacyContactsFolder(const std::filesystem::path& base);
std::filesystem::path LegacyOneOffFolder(const std::filesystem::path& base);
std::filesystem::path LegacyTasksFolder(const std::filesystem::path& base);

// The legacy record file of a list entry.
std::filesystem::path LegacyRecordFile(const std::filesystem::path& folder,
                                       std::string_view entryCp1251, std::string_view extension);

// Day, month and year of a legacy date line ("05.3.2004"): the first three parts split at
// full stops; missing parts are empty.
std::array<std::string, 3> DateParts(std::string_view dateLine);

// One record file read whole: its list entry and its lines.
struct LegacyRecord {
    std::string entry;
    Lines lines;
};

// The entries of folder/list.tpc; an error naming the file when it is missing. An entry that
// holds a path separator would reach out of the folder and is refused.
Result<Lines> ReadLegacyList(const std::filesystem::path& folder);

// Reads folder's list and then, in list order, each entry's record file, handing it to visit.
// Stops at the first file that cannot be read or the first error visit returns, and returns
// that error; what visit did before stays done.
Result<void> ForEachLegacyRecord(const std::filesystem::path& folder, std::string_view extension,
                                 const std::function<Result<void>(const LegacyRecord&)>& visit);

// The error for a legacy record file with fewer lines than a reader needs.
Error TooFewLines(const std::filesystem::path& file, std::size_t needed);

// TooFewLines for the record's file when it has fewer than count lines.
Result<void> RequireLines(const LegacyRecord& record, const std::filesystem::path& folder,
                          std::string_view extension, std::size_t count);

}  // namespace plendra
