#include "storage/atomic_write.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <system_error>

namespace plendra {
namespace {

constexpr std::size_t kRandomLetters = 6;
// As the kernel: more links than this on the way to one file are taken for a loop.
constexpr int kMostLinks = 40;
// How many files of a row are handed to the disk before the first of them is waited for: the
// disk writes them together, and the syncs one by one then mostly find their data written.
// Each keeps a descriptor open until then.
constexpr std::size_t kRowGroup = 64;
// A large file's bytes are handed to the disk this many at a time while it is written.
constexpr off_t kWritebackBytes = off_t(8) << 20;

// The system's reason for a failed write, as a sentence of the message.
std::string Reason(int error) {
    switch (error) {
        case ENOSPC:
            return "На диске нет свободного места.";
        case EDQUOT:
            return "Превышена дисковая квота.";
        case EACCES:
        case EPERM:
            return "Нет прав на запись.";
        case EROFS:
            return "Диск доступен только для чтения.";
        case EISDIR:
            return "На месте файла находится папка.";
        case ENOTDIR:
            return "Часть пути не является папкой.";
        case ENOENT:
            return "Папка не существует.";
        case ENAMETOOLONG:
            return "Слишком длинное имя файла.";
        case ELOOP:
            return "Слишком много символических ссылок.";
        case EIO:
            return "Ошибка ввода-вывода.";
        default:
            return std::generic_category().message(error) + ".";
    }
}

// error is the errno of the failure; 0 when the system gave none (content that could not be
// made).
Error CannotWrite(const std::filesystem::path& file, int error) {
    std::string message = "Не удалось записать файл " + file.string() + ".";
    if (error != 0) {
        message += " " + Reason(error);
    }
    return Failure(std::move(message));
}

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        // write may take only part of the data: if it accepts 4 of 10 bytes, the next round offers
        // the remaining 6. EINTR means nothing was written, so the same bytes are offered again.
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

std::filesystem::path FolderOf(const std::filesystem::path& file) {
    return file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
}

// The file a path finally names, following symbolic links (also dangling ones, whose target
// is then created); the path itself when it is no link.
Result<std::filesystem::path> ResolveEveryLink(const std::filesystem::path& named) {
    std::filesystem::path file = named;
    for (int hops = 0; hops < kMostLinks; ++hops) {
        struct stat status {};
        if (::lstat(file.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) {
            return file;
        }
        std::error_code failed;
        const std::filesystem::path target = std::filesystem::read_symlink(file, failed);
        if (failed) {
            return CannotWrite(named, failed.value());
        }
        file = target.is_absolute() ? target : FolderOf(file) / target;
    }
    return CannotWrite(named, ELOOP);
}

// Whether a file the user named may be written through the link described by status, which
// stands in folder: the user's own link, or the system's (root) except inside a world-writable
// sticky folder of another owner, where the kernel's protected_symlinks would refuse it too.
bool LinkTrusted(const struct stat& link, const std::filesystem::path& folder) {
    if (link.st_uid == ::geteuid()) {
        return true;
    }
    if (link.st_uid != 0) {
        return false;
    }
    struct stat holder {};
    if (::stat(folder.c_str(), &holder) != 0) {
        return false;
    }
    const bool openSticky = (holder.st_mode & S_ISVTX) != 0 && (holder.st_mode & S_IWOTH) != 0;
    return !openSticky || holder.st_uid == 0;
}

// The mode the new content gets.
mode_t ModeFor(const std::filesystem::path& file, FileAccess access) {
    struct stat existing {};
    const bool replaces = ::stat(file.c_str(), &existing) == 0 && S_ISREG(existing.st_mode);
    if (access == FileAccess::Private) {
        // Masking can only take rights away: 0644 becomes 0600, while 0400 stays 0400.
        return replaces ? (existing.st_mode & 0600) : 0600;
    }
    if (replaces) {
        return existing.st_mode & 07777;
    }
    // The umask can be read only by setting it, so it is put back at once. With 022 a new file
    // gets 0644.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

bool SyncFolder(const std::filesystem::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    const bool synced = ::fsync(fd) == 0;
    return ::close(fd) == 0 && synced;
}

// Whether file is a regular file of the given mode that holds exactly bytes. Opened without
// waiting, so that a pipe under the name is no reason to wait.
bool HoldsExactly(const std::filesystem::path& file, std::string_view bytes, mode_t mode) {
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    struct stat status {};
    bool same = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode) &&
                (status.st_mode & 07777) == mode && std::size_t(status.st_size) == bytes.size();
    char buffer[1 << 16];
    while (same && !bytes.empty()) {
        const ssize_t got = ::read(fd, buffer, std::min(sizeof buffer, bytes.size()));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        same = got > 0 && std::memcmp(buffer, bytes.data(), std::size_t(got)) == 0;
        if (same) {
            bytes.remove_prefix(std::size_t(got));
        }
    }
    ::close(fd);
    return same;
}

Result<std::filesystem::path> Resolve(const std::filesystem::path& named, LinkTrust links) {
    return links == LinkTrust::Own ? ResolveNamedFile(named) : ResolveEveryLink(named);
}

// A new, empty temporary file in folder, open for writing with mode 0600.
struct Temporary {
    // No destructor cleans up: whoever receives a Temporary must close fd and rename or unlink
    // path.
    int fd = -1;
    std::string path;
};
std::optional<Temporary> CreateTemporary(const std::filesystem::path& folder) {
    Temporary temporary;
    temporary.path = (folder / (std::string(kTemporaryPrefix) + "XXXXXX")).string();
    temporary.fd = ::mkstemp(temporary.path.data());
    if (temporary.fd < 0) {
        return std::nullopt;
    }
    return temporary;
}

// Makes keep the previous content of file: a second name for the old file, renamed over keep,
// so the previous generation is complete at every moment and costs no copy. Where the folder
// has no hard links, a copy written atomically instead.
Result<void> KeepPrevious(const std::filesystem::path& file, const std::filesystem::path& keep,
                          FileAccess access) {
    struct stat existing {};
    if (::stat(file.c_str(), &existing) != 0 || !S_ISREG(existing.st_mode)) {
        return {};
    }
    const std::filesystem::path folder = FolderOf(keep);
    std::optional<Temporary> name = CreateTemporary(folder);
    if (!name) {
        return CannotWrite(keep, errno);
    }
    ::close(name->fd);
    ::unlink(name->path.c_str());
    if (::link(file.c_str(), name->path.c_str()) == 0) {
        if (access == FileAccess::Private) {
            // The old generation is about to be replaced; it gets the new file's privacy.
            ::chmod(name->path.c_str(), existing.st_mode & 0600);
        }
        if (std::rename(name->path.c_str(), keep.c_str()) != 0) {
            const int error = errno;
            ::unlink(name->path.c_str());
            return CannotWrite(keep, error);
        }
        SyncFolder(folder);
        return {};
    }
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return CannotWrite(keep, errno);
    }
    std::string previous;
    char buffer[1 << 16];
    ssize_t got = 0;
    while ((got = ::read(fd, buffer, sizeof buffer)) != 0) {
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            const int error = errno;
            ::close(fd);
            return CannotWrite(keep, error);
        }
        previous.append(buffer, std::size_t(got));
    }
    ::close(fd);
    return WriteFileAtomically(keep, previous, AtomicWrite{access, std::nullopt});
}

}  // namespace

bool IsTemporaryName(std::string_view fileName) {
    // ".~plAb3xYz" passes with 4 + 6 characters; ".~plAb3x" fails on its length.
    if (fileName.size() != kTemporaryPrefix.size() + kRandomLetters ||
        !fileName.starts_with(kTemporaryPrefix)) {
        return false;
    }
    for (const char c : fileName.substr(kTemporaryPrefix.size())) {
        const bool letterOrDigit =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!letterOrDigit) {
            return false;
        }
    }
    return true;
}

Result<void> WriteFileAtomically(const std::filesystem::path& named, std::string_view bytes,
                                 const AtomicWrite& how) {
    return WriteFileAtomicallyFrom(
        named, [bytes](const std::function<bool(std::string_view)>& write) { return write(bytes); },
        how);
}

Result<void> WriteFileAtomicallyFrom(const std::filesystem::path& named,
                                     const ContentWriter& content, const AtomicWrite& how) {
    const Result<std::filesystem::path> resolved = Resolve(named, how.links);
    if (!resolved) {
        return resolved.Error();
    }
    const std::filesystem::path& file = *resolved;
    const std::filesystem::path folder = FolderOf(file);
    const mode_t mode = ModeFor(file, how.access);
    if (how.keepPreviousAs) {
        if (Result<void> kept = KeepPrevious(file, *how.keepPreviousAs, how.access); !kept) {
            return kept;
        }
    }
    std::optional<Temporary> temporary = CreateTemporary(folder);
    if (!temporary) {
        return CannotWrite(named, errno);
    }
    const int fd = temporary->fd;
    // The reason of a failed write, which content passes on as a plain false.
    int writeError = 0;
    // The disk is started on what was written a few megabytes at a time, so that it writes
    // while the rest of the content is made and the sync at the end finds most of it written.
    off_t written = 0;
    off_t handedToDisk = 0;
    const auto write = [fd, &writeError, &written, &handedToDisk](std::string_view piece) {
        if (!WriteAll(fd, piece)) {
            writeError = errno;
            return false;
        }
        written += off_t(piece.size());
        if (written - handedToDisk >= kWritebackBytes) {
            ::sync_file_range(fd, handedToDisk, written - handedToDisk, SYNC_FILE_RANGE_WRITE);
            handedToDisk = written;
        }
        return true;
    };
    int error = 0;
    bool complete = false;
    if (::fchmod(fd, mode) != 0) {
        error = errno;
    } else if (!content(write)) {
        error = writeError;
    } else if (::fsync(fd) != 0) {
        error = errno;
    } else {
        complete = true;
    }
    if (::close(fd) != 0 && complete) {
        error = errno;
        complete = false;
    }
    if (!complete) {
        ::unlink(temporary->path.c_str());
        // Content that could not be made is no failure of the temporary file.
        return CannotWrite(error != 0 ? std::filesystem::path(temporary->path) : named, error);
    }
    if (std::rename(temporary->path.c_str(), file.c_str()) != 0) {
        error = errno;
        ::unlink(temporary->path.c_str());
        return CannotWrite(named, error);
    }
    SyncFolder(folder);
    return {};
}

Result<std::filesystem::path> ResolveNamedFile(const std::filesystem::path& named) {
    std::error_code failed;
    const std::filesystem::path absolute =
        named.is_absolute() ? named : std::filesystem::current_path(failed) / named;
    if (failed) {
        return CannotWrite(named, failed.value());
    }
    // The parts still to walk; a link puts the parts of its target in front of them.
    const std::filesystem::path parts = absolute.relative_path();
    std::deque<std::filesystem::path> rest(parts.begin(), parts.end());
    // Walked so far: real folders only, so ".." simply goes one up.
    std::filesystem::path reached = absolute.root_path();
    int hops = 0;
    while (!rest.empty()) {
        const std::filesystem::path part = std::move(rest.front());
        rest.pop_front();
        if (part.empty() || part == ".") {
            continue;
        }
        if (part == "..") {
            reached = reached.parent_path();
            continue;
        }
        const std::filesystem::path next = reached / part;
        struct stat status {};
        if (::lstat(next.c_str(), &status) != 0 || !S_ISLNK(status.st_mode)) {
            reached = next;
            continue;
        }
        if (++hops > kMostLinks) {
            return CannotWrite(named, ELOOP);
        }
        if (!LinkTrusted(status, reached)) {
            return Failure("Не удалось записать файл " + named.string() +
                           ". Путь проходит через символическую ссылку " + next.string() +
                           " другой учётной записи.");
        }
        const std::filesystem::path target = std::filesystem::read_symlink(next, failed);
        if (failed) {
            return CannotWrite(named, failed.value());
        }
        if (target.is_absolute()) {
            reached = target.root_path();
        }
        const std::filesystem::path targetParts = target.relative_path();
        rest.insert(rest.begin(), targetParts.begin(), targetParts.end());
    }
    return reached;
}

FileRowWriter::~FileRowWriter() {
    for (const Pending& file : pending_) {
        ::close(file.fd);
        ::unlink(file.temporary.c_str());
    }
}

void FileRowWriter::Write(const std::filesystem::path& named, std::string_view bytes) {
    const std::size_t place = handed_++;
    const Result<std::filesystem::path> resolved = Resolve(named, how_.links);
    if (!resolved) {
        Fail(place, resolved.Error());
        return;
    }
    const std::filesystem::path& target = *resolved;
    // A file of the same name earlier in the row is written first, so that the later wins and
    // is held against what the earlier left.
    if (std::any_of(pending_.begin(), pending_.end(),
                    [&target](const Pending& file) { return file.target == target; })) {
        Complete();
    }
    const mode_t mode = ModeFor(target, how_.access);
    if (HoldsExactly(target, bytes, mode)) {
        ++written_;
        return;
    }
    std::optional<Temporary> temporary = CreateTemporary(FolderOf(target));
    if (!temporary) {
        Fail(place, CannotWrite(named, errno));
        return;
    }
    if (::fchmod(temporary->fd, mode) != 0 || !WriteAll(temporary->fd, bytes)) {
        const int error = errno;
        ::close(temporary->fd);
        ::unlink(temporary->path.c_str());
        Fail(place, CannotWrite(temporary->path, error));
        return;
    }
    // The disk starts on it now, while the next files are written.
    ::sync_file_range(temporary->fd, 0, 0, SYNC_FILE_RANGE_WRITE);
    pending_.push_back({temporary->fd, std::move(temporary->path), target, named, place});
    if (pending_.size() >= kRowGroup) {
        Complete();
    }
}

Result<void> FileRowWriter::Finish() {
    Complete();
    for (const std::filesystem::path& folder : folders_) {
        if (!SyncFolder(folder)) {
            return Failure("Не удалось записать на диск файлы папки " + folder.string() + ".");
        }
    }
    folders_.clear();
    return {};
}

std::vector<std::string> FileRowWriter::Failures() const {
    std::vector<std::pair<std::size_t, std::string>> inOrder = failures_;
    std::sort(inOrder.begin(), inOrder.end());
    std::vector<std::string> messages;
    for (auto& [place, message] : inOrder) {
        messages.push_back(std::move(message));
    }
    return messages;
}

void FileRowWriter::Complete() {
    for (Pending& file : pending_) {
        int error = 0;
        if (::fdatasync(file.fd) != 0) {
            error = errno;
        }
        if (::close(file.fd) != 0 && error == 0) {
            error = errno;
        }
        if (error == 0 && std::rename(file.temporary.c_str(), file.target.c_str()) != 0) {
            error = errno;
        }
        if (error != 0) {
            ::unlink(file.temporary.c_str());
            Fail(file.place, CannotWrite(file.named, error));
            continue;
        }
        ++written_;
        const std::filesystem::path folder = FolderOf(file.target);
        if (std::find(folders_.begin(), folders_.end(), folder) == folders_.end()) {
            folders_.push_back(folder);
        }
    }
    pending_.clear();
}

void FileRowWriter::Fail(std::size_t place, Error error) {
    failures_.emplace_back(place, std::move(error.message));
}

Result<std::filesystem::path> WriteNewFile(const std::function<std::filesystem::path(int)>& nameFor,
                                           std::string_view bytes, FileAccess access) {
    const std::filesystem::path first = nameFor(1);
    std::optional<Temporary> temporary = CreateTemporary(FolderOf(first));
    if (!temporary) {
        return CannotWrite(first, errno);
    }
    const mode_t mode = access == FileAccess::Private ? 0600 : ModeFor(first, access);
    const bool written = ::fchmod(temporary->fd, mode) == 0 && WriteAll(temporary->fd, bytes) &&
                         ::fsync(temporary->fd) == 0;
    if (!(::close(temporary->fd) == 0 && written)) {
        const int error = errno;
        ::unlink(temporary->path.c_str());
        return CannotWrite(temporary->path, error);
    }
    // A hard link fails on an existing name, so no earlier file is ever replaced, not even one
    // made between a test and the write.
    constexpr int kMostNames = 10000;
    for (int n = 1; n <= kMostNames; ++n) {
        const std::filesystem::path name = nameFor(n);
        if (::link(temporary->path.c_str(), name.c_str()) == 0) {
            ::unlink(temporary->path.c_str());
            SyncFolder(FolderOf(name));
            return name;
        }
        if (errno != EEXIST) {
            break;
        }
    }
    const int error = errno;
    ::unlink(temporary->path.c_str());
    return CannotWrite(first, error);
}

std::size_t RemoveLeftoverTemporaries(const std::filesystem::path& folder) {
    std::size_t removed = 0;
    std::error_code failed;
    for (std::filesystem::directory_iterator entry(folder, failed), end; !failed && entry != end;
         entry.increment(failed)) {
        std::error_code ignored;
        // A write still in progress has a matching name too, so this must not run on a folder
        // while one is under way. symlink_status judges a link itself, not its target.
        if (IsTemporaryName(entry->path().filename().string()) &&
            entry->symlink_status(ignored).type() == std::filesystem::file_type::regular &&
            std::filesystem::remove(entry->path(), ignored)) {
            ++removed;
        }
    }
    return removed;
}

}  // namespace plendra
