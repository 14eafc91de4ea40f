#include "storage/line_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>

namespace plendra {
namespace {

// "<what> <file>."
Error FileError(std::string_view what, const std::filesystem::path& file) {
    std::string message(what);
    message += ' ';
    message += DisplayPath(file);
    message += '.';
    return Failure(std::move(message));
}

Error CannotWrite(const std::filesystem::path& file) {
    return FileError("Не удалось записать файл", file);
}

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        bytes.remove_prefix(std::size_t(written));
    }
    return true;
}

// The mode a replaced file keeps; a new file gets the usual mode under the umask.
mode_t ModeFor(const std::filesystem::path& file) {
    struct stat existing {};
    if (::stat(file.c_str(), &existing) == 0 && S_ISREG(existing.st_mode)) {
        return existing.st_mode & 07777;
    }
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

void SyncFolder(const std::filesystem::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

}  // namespace

Lines SplitLines(std::string_view bytes) {
    // Counting first spares the vector its regrowths on a database of a million lines.
    std::size_t ends = 0;
    for (const char c : bytes) {
        ends += c == '\r' || c == '\n';
    }
    Lines lines;
    lines.reserve(ends + 1);
    const char* const begin = bytes.data();
    const char* const end = begin + bytes.size();
    const char* start = begin;
    while (start < end) {
        const char* stop = start;
        while (stop < end && *stop != '\r' && *stop != '\n') {
            ++stop;
        }
        lines.emplace_back(start, stop);
        if (stop + 1 < end && stop[0] == '\r' && stop[1] == '\n') {
            ++stop;
        }
        start = stop + 1;
    }
    return lines;
}

std::string JoinLines(const Lines& lines) {
    std::size_t total = 0;
    for (const std::string& line : lines) {
        total += line.size() + 2;
    }
    std::string bytes;
    bytes.reserve(total);
    for (const std::string& line : lines) {
        bytes += line;
        bytes += "\r\n";
    }
    return bytes;
}

std::string DisplayPath(const std::filesystem::path& file) {
    return file.string();
}

Result<std::string> ReadFileBytes(const std::filesystem::path& file) {
    std::error_code failed;
    if (std::filesystem::is_directory(file, failed)) {
        return FileError("Не удалось открыть файл", file);
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return FileError("Не удалось открыть файл", file);
    }
    std::string bytes;
    const std::uintmax_t size = std::filesystem::file_size(file, failed);
    if (!failed) {
        bytes.reserve(std::size_t(size));
    }
    char buffer[1 << 16];
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        bytes.append(buffer, std::size_t(in.gcount()));
    }
    if (in.bad()) {
        return FileError("Не удалось прочитать файл", file);
    }
    return bytes;
}

Result<Lines> ReadLineFile(const std::filesystem::path& file) {
    Result<std::string> bytes = ReadFileBytes(file);
    if (!bytes) {
        return bytes.Error();
    }
    return SplitLines(*bytes);
}

Result<void> WriteFileAtomically(const std::filesystem::path& file, std::string_view bytes) {
    const std::filesystem::path folder =
        file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
    std::string hidden(1, '.');
    hidden += file.filename().string();
    hidden += ".XXXXXX";
    std::string temporary = (folder / hidden).string();
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) {
        return CannotWrite(file);
    }
    const bool written =
        ::fchmod(fd, ModeFor(file)) == 0 && WriteAll(fd, bytes) && ::fsync(fd) == 0;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed || std::rename(temporary.c_str(), file.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return CannotWrite(file);
    }
    SyncFolder(folder);
    return {};
}

Result<void> WriteLineFile(const std::filesystem::path& file, const Lines& lines) {
    return WriteFileAtomically(file, JoinLines(lines));
}

}  // namespace plendra
