#pragma once

#include "storage/result.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace plendra {

// Who may read a file the program writes.
enum class FileAccess {
    // The usual mode under the umask for a new file; a replaced file keeps its mode.
    Shared,
    // Only the owner (0600) whatever the umask; a replaced file with a stricter mode keeps it.
    // User databases, their backups, the user list and the counter.
    Private,
};

// Which symbolic links a write follows on the way to its file.
enum class LinkTrust {
    // The program's own files: every link, also a dangling one at the end (its target is made).
    Every,
    // A file written where the user named it (an export, -o): a link of another account is
    // refused wherever it stands in the path, whatever the machine's setting of the kernel's
    // protected_symlinks. The user's own links are followed, and the system's (root's: /var/run
    // and the like) except inside a world-writable sticky folder (such as /tmp) that root does
    // not own, where the kernel's rule would refuse them too.
    Own,
};

struct AtomicWrite {
    FileAccess access = FileAccess::Shared;
    // When set, the file's previous content becomes this file (replaced atomically) before
    // the new content replaces the file; a missing previous file leaves it alone.
    std::optional<std::filesystem::path> keepPreviousAs;
    LinkTrust links = LinkTrust::Every;
};
inline const AtomicWrite kPrivateFile{FileAccess::Private, std::nullopt};

// Every temporary file of the atomic writer is named kTemporaryPrefix and six letters or
// digits, in the folder of its target: short, so a long target name never makes it too long.
inline constexpr std::string_view kTemporaryPrefix = ".~pl";
bool IsTemporaryName(std::string_view fileName);

// Replaces file with bytes so that a crash or a full disk never leaves it half written: the
// bytes go to a temporary file in the same folder, which is flushed, synced and renamed over
// the target; then the folder is synced. On any failure the old file is untouched and the
// temporary file is removed, and the error names the file that could not be written (the
// target, its kept previous generation or the temporary) and the system's reason. A symbolic
// link that how.links trusts is written through to the file it names, as the link stays.
// Every file the program writes goes through here.
Result<void> WriteFileAtomically(const std::filesystem::path& file, std::string_view bytes,
                                 const AtomicWrite& how = {});

// Hands the content of a file to write in pieces, in order: false when it cannot be made or
// write refused a piece (write returns false once writing failed).
using ContentWriter = std::function<bool(const std::function<bool(std::string_view)>& write)>;

// WriteFileAtomically of content given in pieces, so that a large file is never held whole: the
// same temporary file, syncs, rename and kept previous file, and the same failure when content
// cannot be made.
Result<void> WriteFileAtomicallyFrom(const std::filesystem::path& file,
                                     const ContentWriter& content, const AtomicWrite& how = {});

// The file a path the user named finally names, every symbolic link on the way followed by hand
// under the rule of LinkTrust::Own; the refusal names the path.
Result<std::filesystem::path> ResolveNamedFile(const std::filesystem::path& named);

// Many files written one after another (an export, rewritten from the database whenever it
// runs), each replaced as WriteFileAtomically replaces it (the access and links of how) but
// without waiting for the disk file by file, and without touching the files that already hold
// what is asked:
// - a regular file that already holds exactly the bytes (and has the mode it would get) is left
//   alone;
// - any other is written to a temporary file in its folder; a group of them is handed to the
//   disk at once, then each is synced by its own descriptor and renamed over its name;
// - Finish syncs every folder written into, once.
// The files are written in order: of two with the same name the later wins. A file that cannot
// be written is reported and the others are written all the same.
class FileRowWriter {
  public:
    explicit FileRowWriter(const AtomicWrite& how = {}) : how_(how) {}
    // A row not finished leaves no temporary file: the files not yet renamed are not written.
    ~FileRowWriter();
    FileRowWriter(const FileRowWriter&) = delete;
    FileRowWriter& operator=(const FileRowWriter&) = delete;

    // The next file of the row.
    void Write(const std::filesystem::path& file, std::string_view bytes);
    // Completes every file handed over and syncs their folders; the error when a folder cannot
    // be synced.
    Result<void> Finish();

    // After Finish: how many files hold their bytes, and the message of each file that could
    // not be written, in the order the files were handed over.
    int Written() const { return written_; }
    std::vector<std::string> Failures() const;

  private:
    struct Pending {
        int fd;
        std::string temporary;
        std::filesystem::path target;  // the file the name finally names
        std::filesystem::path named;   // as the caller named it, for the message
        std::size_t place;             // among the files handed over
    };
    // Syncs and renames the files handed over, in order.
    void Complete();
    void Fail(std::size_t place, Error error);

    AtomicWrite how_;
    std::vector<Pending> pending_;
    std::vector<std::filesystem::path> folders_;  // to sync at the end, each once
    std::vector<std::pair<std::size_t, std::string>> failures_;
    std::size_t handed_ = 0;
    int written_ = 0;
};

// Writes bytes, complete and synced, as a new file under the first of the names nameFor(1),
// nameFor(2), ... that does not exist yet (all in one folder); never replaces a file. Returns
// the name used.
Result<std::filesystem::path> WriteNewFile(const std::function<std::filesystem::path(int)>& nameFor,
                                           std::string_view bytes, FileAccess access);

// Removes the temporary files a killed run left in folder (regular files named as the atomic
// writer names them, nothing else); returns how many were removed.
std::size_t RemoveLeftoverTemporaries(const std::filesystem::path& folder);

}  // namespace plendra
