/*
 * Locates and reads the legacy folders, in which a list file names the record files.
 * ForEachLegacyRecord ties the parts together: ReadLegacyList checks the entries, LegacyRecordFile
 * makes a path of each, and the visitor gets one file's lines at a time. Errors travel as return
 * values, and the first one ends the walk.
 */
#include "import/legacy_files.h"

#include "storage/cp1251_text.h"
#include "storage/line_file.h"

namespace plendra {

std::filesystem::path LegacyContactsFolder(const std::filesystem::path& base) {
    return base / "contacts";
}

std::filesystem::path LegacyOneOffFolder(const std::filesystem::path& base) {
    return base / "calend";
}

std::filesystem::path LegacyTasksFolder(const std::filesystem::path& base) {
    return base / "todo";
}

std::filesystem::path LegacyRecordFile(const std::filesystem::path& folder,
                                       std::string_view entryCp1251, std::string_view extension) {
    // The extensions are plain ASCII, so they can be joined to the Windows-1251 entry before the
    // whole name is converted.
    return folder / PathFromCp1251(std::string(entryCp1251) + std::string(extension));
}

std::array<std::string, 3> DateParts(std::string_view dateLine) {
    std::vector<std::string> parts = SplitParts(dateLine, '.');
    // Fills up to three parts so that the indexing below is valid; longer results keep their size
    // and the extra parts are ignored.
    parts.resize(std::max<std::size_t>(parts.size(), 3));
    return {parts[0], parts[1], parts[2]};
}

Result<Lines> ReadLegacyList(const std::filesystem::path& folder) {
    const std::filesystem::path listFile = folder / std::string(kLegacyListFile);
    Result<Lines> entries = ReadLineFile(listFile);
    if (!entries) {
        return entries;
    }
    // One bad entry refuses the whole list, before any record file is opened. A NUL is refused as
    // well, because system calls that take C strings would end the file name there.
    for (const std::string& entry : *entries) {
        if (entry.find_first_of("/\\") != std::string::npos ||
            entry.find('\0') != std::string::npos) {
            return Failure("Недопустимая запись \"" + Cp1251ToUtf8(entry) + "\" в списке " +
                           DisplayPath(listFile) + ".");
        }
    }
    return entries;
}

Result<void> ForEachLegacyRecord(const std::filesystem::path& folder, std::string_view extension,
                                 const std::function<Result<void>(const LegacyRecord&)>& visit) {
    const Result<Lines> entries = ReadLegacyList(folder);
    if (!entries) {
        return entries.Error();
    }
    for (const std::string& entry : *entries) {
        Result<Lines> lines = ReadLineFile(LegacyRecordFile(folder, entry, extension));
        if (!lines) {
            return lines.Error();
        }
        if (const Result<void> visited = visit({entry, std::move(lines).Value()}); !visited) {
            return visited;
        }
    }
    return {};
}

Error TooFewLines(const std::filesystem::path& file, std::size_t needed) {
    return Failure("В файле " + DisplayPath(file) + " меньше " + std::to_string(needed) +
                   " строк.");
}

Result<void> RequireLines(const LegacyRecord& record, const std::filesystem::path& folder,
                          std::string_view extension, std::size_t count) {
    if (record.lines.size() < count) {
        return TooFewLines(LegacyRecordFile(folder, record.entry, extension), count);
    }
    return {};
}

}  // namespace plendra
