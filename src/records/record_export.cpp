#include "records/record_export.h"

#include "records/link_records.h"
#include "records/note_records.h"
#include "storage/atomic_write.h"
#include "storage/cp1251_text.h"
#include "storage/line_file.h"

#include <system_error>

namespace plendra {

namespace {

bool UnfitInFileName(unsigned char byte) {
    static constexpr std::string_view kUnfit = "/\\*?\"<>|:";
    return byte < 0x20 || byte == 0x7F || kUnfit.find(char(byte)) != std::string_view::npos;
}

Result<void> MakeFolder(const std::filesystem::path& folder) {
    std::error_code failure;
    std::filesystem::create_directories(folder, failure);
    if (failure) {
        return Failure("Не удалось создать папку " + DisplayPath(folder) + ": " +
                       failure.message());
    }
    return {};
}

// Writes one file per record into folder, named by nameOf (made safe) with extension and
// holding bytesOf; in order, so that of two records with one name the later wins. Stops at
// the first file that cannot be written; the number of files written. The files are synced
// together at the end, also those written before a stop: one sync instead of two per file.
template <typename Content, typename NameOf, typename BytesOf>
Result<int> ExportEach(const Result<std::vector<Content>>& records,
                       const std::filesystem::path& folder, std::string_view extension,
                       NameOf nameOf, BytesOf bytesOf, const RecordProgress& progress) {
    if (!records) {
        return records.Error();
    }
    if (const Result<void> made = MakeFolder(folder); !made) {
        return made.Error();
    }
    const AtomicWrite syncedAtTheEnd{.syncNow = false, .links = LinkTrust::Own};
    int written = 0;
    const int total = int(records->size());
    Result<void> saved;
    for (const Content& record : *records) {
        if (!GoOn(progress, written, total)) {
            break;
        }
        const std::filesystem::path file =
            folder / PathFromCp1251(SafeFileName(nameOf(record)) + std::string(extension));
        if (saved = WriteFileAtomically(file, bytesOf(record), syncedAtTheEnd); !saved) {
            break;
        }
        ++written;
    }
    const Result<void> synced = written > 0 ? SyncFileSystemOf(folder) : Result<void>();
    if (!saved) {
        return saved.Error();
    }
    if (!synced) {
        return synced.Error();
    }
    return written;
}

}  // namespace

std::string SafeFileName(std::string_view name) {
    std::string safe;
    safe.reserve(name.size());
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (name[i] == '.' && i + 1 < name.size() && name[i + 1] == '.') {
            safe += "__";
            ++i;
        } else {
            safe += UnfitInFileName((unsigned char)name[i]) ? '_' : name[i];
        }
    }
    return safe;
}

std::filesystem::path NotesExportFolder(const std::filesystem::path& base) {
    return base / "export" / "notes";
}

std::filesystem::path LinksExportFolder(const std::filesystem::path& base) {
    return base / "export" / "links";
}

std::string ShortcutFileBytes(std::string_view fullAddress) {
    const std::string address(fullAddress);
    return JoinLines({"[DEFAULT]", "BASEURL=" + address, "[InternetShortcut]", "URL=" + address});
}

Result<int> ExportNotes(const DatabaseText& text, const std::filesystem::path& programFolder,
                        const RecordProgress& progress) {
    return ExportEach(
        AllNotes(text), NotesExportFolder(programFolder), ".txt",
        [](const NoteContent& note) { return note.title; },
        [](const NoteContent& note) { return JoinLines(note.body); }, progress);
}

std::string NotesExportedMessage(int count) {
    return "Успешно экспортировано " + std::to_string(count) + " заметок в \"export/notes\".";
}

Result<int> ExportLinks(const DatabaseText& text, const std::filesystem::path& currentDirectory,
                        const RecordProgress& progress) {
    return ExportEach(
        AllLinks(text), LinksExportFolder(currentDirectory), ".url",
        [](const LinkContent& link) { return link.name; },
        [](const LinkContent& link) { return ShortcutFileBytes(FullAddress(link)); }, progress);
}

}  // namespace plendra
