#pragma once

#include "storage/result.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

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
    // False for one file of many written in a row (an export, which is rewritten from the
    // database whenever it runs): the file is still renamed complete over its name, but neither
    // it nor its folder is synced; SyncFileSystemOf syncs them all once at the end.
    bool syncNow = true;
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

// Writes to disk everything written so far on the file system that holds folder (the files of
// a row written without syncNow), in one sync.
Result<void> SyncFileSystemOf(const std::filesystem::path& folder);

// Writes bytes, complete and synced, as a new file under the first of the names nameFor(1),
// nameFor(2), ... that does not exist yet (all in one folder); never replaces a file. Returns
// the name used.
Result<std::filesystem::path> WriteNewFile(const std::function<std::filesystem::path(int)>& nameFor,
                                           std::string_view bytes, FileAccess access);

// Removes the temporary files a killed run left in folder (regular files named as the atomic
// writer names them, nothing else); returns how many were removed.
std::size_t RemoveLeftoverTemporaries(const std::filesystem::path& folder);

}  // namespace plendra
