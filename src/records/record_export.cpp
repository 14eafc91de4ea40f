#include "records/record_export.h"

#include "records/link_records.h"
#include "records/note_records.h"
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
        return Error{"Не удалось создать папку " + DisplayPath(folder) + ": " + failure.message()};
    }
    return {};
}

std::filesystem::path ExportFile(const std::filesystem::path& folder, std::string_view name,
                                 std::string_view extension) {
    return folder / PathFromCp1251(SafeFileName(name) + std::string(extension));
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

Result<int> ExportNotes(const DatabaseText& text, const std::filesystem::path& programFolder) {
    const Result<std::vector<NoteContent>> notes = AllNotes(text);
    if (!notes) {
        return notes.error();
    }
    const std::filesystem::path folder = NotesExportFolder(programFolder);
    if (const Result<void> made = MakeFolder(folder); !made) {
        return made.error();
    }
    int written = 0;
    for (const NoteContent& note : *notes) {
        const Result<void> saved = WriteLineFile(ExportFile(folder, note.title, ".txt"), note.body);
        if (!saved) {
            return saved.error();
        }
        ++written;
    }
    return written;
}

std::string NotesExportedMessage(int count) {
    return "Успешно экспортировано " + std::to_string(count) + " заметок в \"export/notes\".";
}

Result<int> ExportLinks(const DatabaseText& text, const std::filesystem::path& currentDirectory) {
    const Result<std::vector<LinkContent>> links = AllLinks(text);
    if (!links) {
        return links.error();
    }
    const std::filesystem::path folder = LinksExportFolder(currentDirectory);
    if (const Result<void> made = MakeFolder(folder); !made) {
        return made.error();
    }
    int written = 0;
    for (const LinkContent& link : *links) {
        const Result<void> saved = WriteFileAtomically(ExportFile(folder, link.name, ".url"),
                                                       ShortcutFileBytes(FullAddress(link)));
        if (!saved) {
            return saved.error();
        }
        ++written;
    }
    return written;
}

}  // namespace plendra
