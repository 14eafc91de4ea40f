#include "records/record_export.h"

#include "records/link_records.h"
#include "records/note_records.h"
#include "storage/atomic_write.h"
#include "storage/cp1251_text.h"
#include "storage/line_file.h"

#include <array>
#include <cstdint>
#include <system_error>

namespace plendra {

namespace {

// The most bytes a file name may have on the file systems of this platform.
constexpr std::size_t kMostFileNameBytes = 255;
// What a cut name has before its extension: "~" and 16 hexadecimal digits.
constexpr std::size_t kCutMarkBytes = 17;
// A failed export lists this many of its failures at most.
constexpr std::size_t kFailuresListed = 10;

// How many bytes each Windows-1251 byte takes in the UTF-8 name on disk.
std::size_t Utf8Bytes(unsigned char byte) {
    static const std::array<unsigned char, 256> sizes = [] {
        std::array<unsigned char, 256> table{};
        for (int b = 0; b < 256; ++b) {
            const char c = char(b);
            table[std::size_t(b)] = (unsigned char)Cp1251ToUtf8(std::string_view(&c, 1)).size();
        }
        return table;
    }();
    return sizes[byte];
}

// 64-bit FNV-1a: a stable hash, the same in every run, so a cut name stays the same.
std::string HashDigits(std::string_view bytes) {
    std::uint64_t hash = 14695981039346656037ULL;
    for (const char c : bytes) {
        hash = (hash ^ (unsigned char)c) * 1099511628211ULL;
    }
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string digits(16, '0');
    for (std::size_t i = 16; i-- > 0; hash >>= 4) {
        digits[i] = kDigits[hash & 0xF];
    }
    return digits;
}

// The byte is taken unsigned because Windows-1251 letters lie at 0x80 and above; as signed values
// they would be negative and pass for control characters.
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

// Writes one file per record into folder, named by nameOf (ExportFileName) with extension and
// holding bytesOf; in order, so that of two records with one name the later wins. A file that
// already holds its bytes is left alone. A file that cannot be written is reported and the
// others are written all the same.
template <typename Content, typename NameOf, typename BytesOf>
Result<ExportReport> ExportEach(const Result<std::vector<Content>>& records,
                                const std::filesystem::path& folder, std::string_view extension,
                                NameOf nameOf, BytesOf bytesOf, const RecordProgress& progress) {
    if (!records) {
        return records.Error();
    }
    if (const Result<void> made = MakeFolder(folder); !made) {
        return made.Error();
    }
    FileRowWriter files(AtomicWrite{.links = LinkTrust::Own});
    const int total = int(records->size());
    int done = 0;
    for (const Content& record : *records) {
        if (!GoOn(progress, done, total)) {
            break;
        }
        ++done;
        files.Write(folder / ExportFileName(nameOf(record), extension), bytesOf(record));
    }
    if (const Result<void> synced = files.Finish(); !synced) {
        return synced.Error();
    }
    return ExportReport{files.Written(), files.Failures()};
}

}  // namespace

std::string SafeFileName(std::string_view name) {
    std::string safe;
    safe.reserve(name.size());
    for (std::size_t i = 0; i < name.size(); ++i) {
        // A pair of dots is consumed together, so "a..b" becomes "a__b" and "..." becomes "__.",
        // its last dot having no partner. Each byte yields one byte, so the reserved length is
        // exact.
        if (name[i] == '.' && i + 1 < name.size() && name[i + 1] == '.') {
            safe += "__";
            ++i;
        } else {
            safe += UnfitInFileName((unsigned char)name[i]) ? '_' : name[i];
        }
    }
    return safe;
}

std::filesystem::path ExportFileName(std::string_view name, std::string_view extension) {
    const std::string safe = SafeFileName(name);
    std::size_t bytes = extension.size();
    for (const char c : safe) {
        bytes += Utf8Bytes((unsigned char)c);
    }
    if (bytes <= kMostFileNameBytes) {
        return PathFromCp1251(safe + std::string(extension));
    }
    // Every Windows-1251 byte is a character of its own: any cut is at a character boundary.
    std::size_t kept = 0;
    bytes = extension.size() + kCutMarkBytes;
    while (kept < safe.size() &&
           bytes + Utf8Bytes((unsigned char)safe[kept]) <= kMostFileNameBytes) {
        bytes += Utf8Bytes((unsigned char)safe[kept]);
        ++kept;
    }
    return PathFromCp1251(safe.substr(0, kept) + "~" + HashDigits(safe) + std::string(extension));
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

Result<ExportReport> ExportNotes(const DatabaseText& text,
                                 const std::filesystem::path& programFolder,
                                 const RecordProgress& progress) {
    return ExportEach(
        AllNotes(text), NotesExportFolder(programFolder), ".txt",
        [](const NoteContent& note) { return note.title; },
        [](const NoteContent& note) { return JoinLines(note.body); }, progress);
}

std::string NotesExportedMessage(int count) {
    return "Успешно экспортировано " + std::to_string(count) + " заметок в \"export/notes\".";
}

Result<ExportReport> ExportLinks(const DatabaseText& text,
                                 const std::filesystem::path& currentDirectory,
                                 const RecordProgress& progress) {
    return ExportEach(
        AllLinks(text), LinksExportFolder(currentDirectory), ".url",
        [](const LinkContent& link) { return link.name; },
        [](const LinkContent& link) { return ShortcutFileBytes(FullAddress(link)); }, progress);
}

std::string ExportFailuresMessage(const ExportReport& report, std::string_view what) {
    std::string message = "Экспортировано " + std::to_string(report.written) + " " +
                          std::string(what) +
                          ". Файлов не записано: " + std::to_string(report.failures.size()) + ".";
    for (std::size_t i = 0; i < report.failures.size() && i < kFailuresListed; ++i) {
        message += "\n" + report.failures[i];
    }
    if (report.failures.size() > kFailuresListed) {
        message += "\n…и ещё " + std::to_string(report.failures.size() - kFailuresListed) + ".";
    }
    return message;
}

}  // namespace plendra
