#pragma once

#include "storage/database_text.h"
#include "storage/record_progress.h"
#include "storage/result.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace plendra {

// A stored title or name made fit to be a file name that stays in its folder: separators,
// control characters and *?"<>|: become "_", and ".." becomes "__" (Windows-1251 bytes).
std::string SafeFileName(std::string_view name);

// The file name of a record's export: SafeFileName(name) and extension, cut to the file
// system's 255 bytes (as the name is written on disk, in UTF-8) at a character boundary. A cut
// name ends in "~" and 16 hexadecimal digits of the whole safe name before the extension, so
// that names only the cut made equal stay apart while equal names still share one file.
std::filesystem::path ExportFileName(std::string_view name, std::string_view extension);

// What an export of one file per record did.
struct ExportReport {
    int written = 0;
    // The message of every file that could not be written, in database order.
    std::vector<std::string> failures;
};

// base/export/notes and base/export/links.
std::filesystem::path NotesExportFolder(const std::filesystem::path& base);
std::filesystem::path LinksExportFolder(const std::filesystem::path& base);

// The Internet Shortcut file of a link: "[DEFAULT]", "BASEURL=" + address,
// "[InternetShortcut]", "URL=" + address, each line ended by CR LF.
std::string ShortcutFileBytes(std::string_view fullAddress);

// Writes each note's body lines (CR LF after each, the title not written) to
// export/notes/<title>.txt (ExportFileName) under programFolder, in database order, so that of
// two notes with one title the later wins; creates the folder when missing. A file that cannot
// be written is reported and the export goes on with the next; when progress stops it, the
// files written before stay. An error only when nothing could be exported (no folder, notes
// that cannot be read) or the files could not be synced.
Result<ExportReport> ExportNotes(const DatabaseText& text,
                                 const std::filesystem::path& programFolder,
                                 const RecordProgress& progress = {});

// "Успешно экспортировано <count> заметок в \"export/notes\"."
std::string NotesExportedMessage(int count);

// Writes each link's shortcut file to export/links/<name>.url (ExportFileName) under
// currentDirectory, in database order; creates the folder when missing; a file that cannot be
// written, a stop and the errors as for ExportNotes.
Result<ExportReport> ExportLinks(const DatabaseText& text,
                                 const std::filesystem::path& currentDirectory,
                                 const RecordProgress& progress = {});

// The message of an export some of whose files could not be written: "Экспортировано <count>
// <what>. Файлов не записано: <failed>." and the messages of the first ten failures, one a
// line, with "…и ещё <rest>." when there were more. what names the records and the folder
// ("заметок в \"export/notes\"").
std::string ExportFailuresMessage(const ExportReport& report, std::string_view what);

}  // namespace plendra
