#include "storage/line_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

namespace plendra {
namespace {

Error CannotWrite(const std::filesystem::path& file) {
    return Error{"Не удалось записать файл " + DisplayPath(file) + "."};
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
    Lines lines;
    std::size_t start = 0;
    const std::size_t size = bytes.size();
    while (start < size) {
        std::size_t end = start;
        while (end < size && bytes[end] != '\r' && bytes[end] != '\n') {
            ++end;
        }
        lines.emplace_back(bytes.substr(start, end - start));
        if (end < size && bytes[end] == '\r' && end + 1 < size && bytes[end + 1] == '\n') {
            ++end;
        }
        start = end + 1;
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
    std::error_code ignored;
    if (std::filesystem::is_directory(file, ignored)) {
        return Error{"Не удалось открыть файл " + DisplayPath(file) + "."};
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return Error{"Не удалось открыть файл " + DisplayPath(file) + "."};
    }
    std::ostringstream content;
    content << in.rdbuf();
    if (in.bad()) {
        return Error{"Не удалось прочитать файл " + DisplayPath(file) + "."};
    }
    return std::move(content).str();
}

Result<Lines> ReadLineFile(const std::filesystem::path& file) {
    Result<std::string> bytes = ReadFileBytes(file);
    if (!bytes) {
        return bytes.error();
    }
    return SplitLines(*bytes);
}

Result<void> WriteFileAtomically(const std::filesystem::path& file, std::string_view bytes) {
    const std::filesystem::path folder =
        file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
    std::string temporary = (folder / ("." + file.filename().string() + ".XXXXXX")).string();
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
