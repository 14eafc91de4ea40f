#include "storage/line_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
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

}  // namespace

std::vector<std::string> SplitParts(std::string_view text, char separator) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= text.size()) {
        // A missing separator gives npos, clipped to the text's size; start then steps past that
        // size and ends the loop. In "a;;b" split at ';' the parts are [0,1), the empty [2,2),
        // which is skipped, and [3,4).
        const std::size_t end = std::min(text.find(separator, start), text.size());
        if (end > start) {
            parts.emplace_back(text.substr(start, end - start));
        }
        start = end + 1;
    }
    return parts;
}

Lines SplitLines(std::string_view bytes) {
    // Counting first spares the vector its regrowths on a database of a million lines.
    std::size_t ends = 0;
    for (const char c : bytes) {
        // CR LF counts twice here, so the reservation may be too large but not too small: "a\r\nb"
        // reserves 3 for 2 lines.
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
        // CR LF is taken as one end; otherwise its LF would add an empty line.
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

std::string JoinLines(TextLines lines) {
    std::size_t total = 0;
    for (const std::string_view line : lines) {
        total += line.size() + 2;
    }
    std::string bytes;
    bytes.reserve(total);
    for (const std::string_view line : lines) {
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
    // On POSIX systems a directory may open as a stream and fail only at the first read, so it is
    // refused beforehand.
    if (std::filesystem::is_directory(file, failed)) {
        return FileError("Не удалось открыть файл", file);
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return FileError("Не удалось открыть файл", file);
    }
    std::string bytes;
    const std::uintmax_t size = std::filesystem::file_size(file, failed);
    if (!failed && size > 0) {
        // Read straight into the result; a file that grows meanwhile is read on below.
        bytes.resize(std::size_t(size));
        in.read(bytes.data(), std::streamsize(size));
        bytes.resize(std::size_t(in.gcount()));
        if (in.bad()) {
            return FileError("Не удалось прочитать файл", file);
        }
    }
    char buffer[1 << 16];
    // Also does the whole job where the size is unknown or reported as 0. A short last piece makes
    // read fail, so gcount decides whether there are still bytes to append.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        bytes.append(buffer, std::size_t(in.gcount()));
    }
    if (in.bad()) {
        return FileError("Не удалось прочитать файл", file);
    }
    return bytes;
}

Result<void> ReadFileInPieces(const std::filesystem::path& file, std::size_t pieceSize,
                              const std::function<bool(std::string_view)>& consume) {
    Result<OpenedFile> opened = OpenedFile::Open(file);
    if (!opened) {
        return opened.Error();
    }
    return opened->ReadInPieces(pieceSize, consume);
}

Result<OpenedFile> OpenedFile::Open(const std::filesystem::path& file) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat status {};
    if (fd < 0 || ::fstat(fd, &status) != 0 || S_ISDIR(status.st_mode)) {
        if (fd >= 0) {
            ::close(fd);
        }
        return FileError("Не удалось открыть файл", file);
    }
    OpenedFile opened(file, fd);
    if (!S_ISREG(status.st_mode)) {
        std::string whole;
        char buffer[1 << 16];
        for (;;) {
            const ssize_t got = ::read(fd, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR) {
                continue;
            }
            if (got < 0) {
                return FileError("Не удалось прочитать файл", file);
            }
            if (got == 0) {
                break;
            }
            whole.append(buffer, std::size_t(got));
        }
        opened.whole_ = std::move(whole);
    }
    return opened;
}

OpenedFile::OpenedFile(OpenedFile&& other) noexcept
    : path_(std::move(other.path_)), fd_(other.fd_), whole_(std::move(other.whole_)) {
    other.fd_ = -1;
}

OpenedFile::~OpenedFile() {
    if (fd_ >= 0) {
        ::close(fd_);
    }
}

Result<void> OpenedFile::ReadInPieces(std::size_t pieceSize,
                                      const std::function<bool(std::string_view)>& consume) const {
    if (whole_) {
        for (std::size_t at = 0; at < whole_->size(); at += pieceSize) {
            if (!consume(std::string_view(*whole_).substr(at, pieceSize))) {
                break;
            }
        }
        return {};
    }
    std::string piece(pieceSize, '\0');
    off_t offset = 0;
    for (;;) {
        const ssize_t got = ::pread(fd_, piece.data(), pieceSize, offset);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return FileError("Не удалось прочитать файл", path_);
        }
        if (got == 0 || !consume(std::string_view(piece.data(), std::size_t(got)))) {
            return {};
        }
        offset += got;
    }
}

Result<Lines> ReadLineFile(const std::filesystem::path& file) {
    Result<std::string> bytes = ReadFileBytes(file);
    if (!bytes) {
        return bytes.Error();
    }
    return SplitLines(*bytes);
}

Result<void> WriteLineFile(const std::filesystem::path& file, const Lines& lines,
                           const AtomicWrite& how) {
    return WriteFileAtomically(file, JoinLines(lines), how);
}

}  // namespace plendra
