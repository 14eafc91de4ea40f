#pragma once

#include "storage/database_text.h"
#include "storage/record_progress.h"
#include "storage/result.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace plendra {

// A stored title or name made fit to be a file name that stays in its folder: separators,
// control characters and *?"<>|: become "_", and ".." becomes "__" (Windows-1251 bytes).
std::string SafeFileName(std::string_view name);

// base/export/notes and base/export/links.
std::filesystem::path NotesExportFolder(const std::filesystem::path& base);
std::filesystem::path LinksExportFolder(const std::filesystem::path& base);

// The Internet Shortcut file of a link: "[DEFAULT]", "BASEURL=" + address,
// "[InternetShortcut]", "URL=" + address, each line ended by CR LF.
std::string ShortcutFileBytes(std::string_view fullAddress);

// Writes each note's body lines (CR LF after each, the title not written) to
// export/notes/<title>.txt under programFolder, in database order, so that of two notes with
// one title the later wins; creates the folder when missing. The number of notes written; on
// an error, or when progress stops it, the export stops there and the files written before
// stay.
Result<int> ExportNotes(const DatabaseText& text, const std::filesystem::path& programFolder,
                        const RecordProgress& progress = {});

// "Успешно экспортировано <count> заметок в \"export/notes\"."
std::string NotesExportedMessage(int count);

// Writes each link's shortcut file to export/links/<name>.url under currentDirectory, in
// database order; creates the folder when missing. The number of links written; on an error,
// or when progress stops it, the export stops there and the files written before stay.
Result<int> ExportLinks(const DatabaseText& text, const std::filesystem::path& currentDirectory,
                        const RecordProgress& progress = {});

}  // namespace plendra
