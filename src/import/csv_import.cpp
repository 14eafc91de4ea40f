/*
 * Turns CSV lines into contact files of the legacy layout and reads such files back as rows for a
 * list. ImportCsvContacts sends each line through CsvContactLines and CsvContactEntry, writes the
 * record file and then extends the folder's list file, so that files and list grow together.
 * ReadLegacyContactRows goes the other way, through ForEachLegacyRecord. The contacts stay in the
 * folder: the database is not touched here, and the message tells the user which command carries
 * them over.
 */
#include "import/csv_import.h"

#include "import/legacy_contacts.h"
#include "import/legacy_files.h"
#include "records/record_export.h"
#include "storage/integer_text.h"
#include "storage/line_file.h"

#include <algorithm>
#include <unordered_set>

namespace plendra {

namespace {
constexpr std::size_t kCsvContactLines = 30;
constexpr std::size_t kMainFieldLine = 21;
constexpr std::size_t kLegacyFields = 21;
}  // namespace

Lines CsvContactLines(std::string_view csvLine) {
    // Every ";" ends a value, so that an empty field keeps its place and the fields after it
    // stay in theirs.
    Lines values;
    std::size_t start = 0;
    while (values.size() < kCsvContactLines) {
        // A line ending in ";" puts start at the line's end, where find gives npos and substr an
        // empty value: "a;;b;" becomes "a", "", "b", "". With npos the count is larger than the
        // rest, and substr cuts it to what is there.
        const std::size_t end = csvLine.find(';', start);
        values.emplace_back(csvLine.substr(start, end - start));
        if (end == std::string_view::npos) {
            break;
        }
        start = end + 1;
    }
    // Padding comes before the main field is set: a line with two values has no element 21 until
    // now.
    values.resize(kCsvContactLines);
    values[kMainFieldLine] = "3";
    return values;
}

std::string CsvContactEntry(const Lines& contactLines) {
    return SafeFileName(contactLines.at(0) + " " + contactLines.at(1));
}

Result<int> ImportCsvContacts(const std::filesystem::path& programFolder, const Lines& csvLines,
                              const RecordProgress& progress) {
    const std::filesystem::path folder = LegacyContactsFolder(programFolder);
    const std::filesystem::path listFile = folder / std::string(kLegacyListFile);
    // The list is read once, before any contact file is written: without it nothing is.
    Result<Lines> read = ReadLineFile(listFile);
    if (!read) {
        return read.Error();
    }
    Lines list = std::move(read).Value();
    // Holds the same entries as list for quick lookup; list itself keeps the file's order and any
    // repeats.
    std::unordered_set<std::string> listed(list.begin(), list.end());
    const int total = int(csvLines.size());
    int imported = 0;
    for (const std::string& csvLine : csvLines) {
        if (!GoOn(progress, imported, total)) {
            break;
        }
        const Lines contact = CsvContactLines(csvLine);
        const std::string entry = CsvContactEntry(contact);
        const Result<void> written =
            WriteLineFile(LegacyRecordFile(folder, entry, kLegacyRecordExtension), contact);
        // The record file comes before its entry, so a failed write adds nothing to the list.
        if (!written) {
            return written.Error();
        }
        // The list on disk is what list holds: each new entry is written as soon as its file
        // is, so that an import cut off anywhere leaves every written file listed at most once.
        if (!listed.contains(entry)) {
            list.push_back(entry);
            if (const Result<void> saved = WriteLineFile(listFile, list); !saved) {
                return saved.Error();
            }
            listed.insert(entry);
        }
        // Counts lines, not files: two lines with the same first two values leave one file, the
        // later one, but count as 2.
        ++imported;
    }
    return imported;
}

std::string CsvImportedMessage(int count, std::string_view folderUtf8) {
    return "Успешно импортировано " + std::to_string(count) + " контактов.\nОни записаны в папку " +
           std::string(folderUtf8) +
           " в виде контактов прежних версий программы. В базу данных их переносит команда "
           "\"Сервис\" > \"Контакты\" > \"" +
           std::string(kLegacyImportCommand) + "\" с этой папкой и вариантом \"" +
           std::string(LegacyReleaseName(LegacyRelease::V2_1)) + "\" (вариант по умолчанию, \"" +
           std::string(LegacyReleaseName(LegacyRelease::V1_0To1_3)) +
           "\", поменял бы местами фамилию и имя).";
}

LegacyContactRows ReadLegacyContactRows(const std::filesystem::path& base) {
    LegacyContactRows read;
    const std::filesystem::path folder = LegacyContactsFolder(base);
    const Result<void> visited =
        ForEachLegacyRecord(folder, kLegacyRecordExtension, [&](const LegacyRecord& record) {
            const Result<void> whole =
                RequireLines(record, folder, kLegacyRecordExtension, kMainFieldLine + 1);
            if (!whole) {
                return whole;
            }
            const Result<long long> field = ParseInteger(record.lines[kMainFieldLine]);
            if (!field) {
                return Result<void>(field.Error());
            }
            LegacyContactRow row{record.lines[0], record.lines[1], ""};
            if (*field >= 0 && *field < (long long)kLegacyFields) {
                row[2] = record.lines[std::size_t(*field)];
            }
            read.rows.push_back(std::move(row));
            return Result<void>();
        });
    if (!visited) {
        read.failure = visited.Error();
    }
    return read;
}

}  // namespace plendra
