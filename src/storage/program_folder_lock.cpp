#include "storage/program_folder_lock.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

namespace plendra {
namespace {

using namespace std::chrono_literals;

// A program that makes the lock file takes its flock and writes its line within microseconds.
// A file that names no owner and holds no flock is left alone for this long after it last
// changed, in case its maker (this program or one that locks with Qt) is still between the two.
constexpr auto kMakingTime = 1s;
// How long to look again at such a file, or wait for the flock of a file just made, before
// counting the folder as taken.
constexpr auto kPatience = 3 * kMakingTime;
constexpr auto kPause = 10ms;

std::string HostName() {
    std::array<char, 256> name{};
    return gethostname(name.data(), name.size() - 1) == 0 ? std::string(name.data()) : "";
}

// The file name of the program a process runs, empty when it cannot be told.
std::string ProgramOf(const std::string& process) {
    std::error_code error;
    const std::filesystem::path program =
        std::filesystem::read_symlink("/proc/" + process + "/exe", error);
    return error ? std::string() : program.filename().string();
}

// The owner a lock file names: process number, program and host name, one a line.
struct Owner {
    long process = 0;  // 0 when the file names none
    std::string program;
    std::string host;
};

Owner OwnerNamedIn(int descriptor) {
    std::array<char, 1024> bytes{};
    const ssize_t size = pread(descriptor, bytes.data(), bytes.size(), 0);
    std::array<std::string, 3> lines;
    std::size_t line = 0;
    for (ssize_t i = 0; i < size && line < lines.size(); ++i) {
        if (bytes[std::size_t(i)] == '\n') {
            ++line;
        } else {
            lines[line] += bytes[std::size_t(i)];
        }
    }
    Owner owner;
    owner.process = std::strtol(lines[0].c_str(), nullptr, 10);
    owner.process = owner.process > 0 ? owner.process : 0;
    owner.program = lines[1];
    owner.host = lines[2];
    return owner;
}

// Whether the owner is a process of this computer that is gone, or that now runs another
// program than the one that made the lock.
bool OwnerGone(const Owner& owner) {
    if (!owner.host.empty() && owner.host != HostName()) {
        return false;
    }
    if (kill(pid_t(owner.process), 0) != 0 && errno == ESRCH) {
        return true;
    }
    const std::string running = ProgramOf(std::to_string(owner.process));
    return !running.empty() && !owner.program.empty() && running != owner.program;
}

// Whether the descriptor's file still has the lock's name: a program that found it stale may
// have removed it, and made its own, since it was opened.
bool StillNamed(int descriptor, const std::filesystem::path& file) {
    struct stat opened {};
    struct stat named {};
    return fstat(descriptor, &opened) == 0 && stat(file.c_str(), &named) == 0 &&
           opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

bool ChangedWithin(int descriptor, std::chrono::seconds span) {
    struct stat status {};
    if (fstat(descriptor, &status) != 0) {
        return true;
    }
    const auto changed = std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(
            std::chrono::seconds(status.st_mtim.tv_sec) +
            std::chrono::nanoseconds(status.st_mtim.tv_nsec)));
    const auto age = std::chrono::system_clock::now() - changed;
    return age < span && age > -span;
}

enum class Found {
    Held,       // a living program holds the folder, or that cannot be told
    Removed,    // the lock of a program that is gone was removed
    LookAgain,  // the file changed or went while it was looked at, or may be being made
    Stuck,      // a stale lock that cannot be removed
};

// Looks at the lock file that is there. Its flock decides first: who holds it is alive, and
// while this program holds it nobody else removes or takes over the file.
Found LookAtLock(const std::filesystem::path& file) {
    const int descriptor = open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        return errno == ENOENT ? Found::LookAgain : Found::Held;
    }
    Found found = Found::Held;
    if (flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
        // Held, or a file system without flock, where no lock can be told stale.
    } else if (!StillNamed(descriptor, file)) {
        found = Found::LookAgain;
    } else {
        const Owner owner = OwnerNamedIn(descriptor);
        if (owner.process == 0 && ChangedWithin(descriptor, kMakingTime)) {
            found = Found::LookAgain;
        } else if (owner.process != 0 && !OwnerGone(owner)) {
            // A living program of that name made it: one of an earlier build may not have
            // taken the flock yet.
            found = Found::Held;
        } else {
            // A lock is taken over only when its owner is gone, never for its age: the
            // program runs for days. A file that names no owner was left by a program killed
            // before it wrote its line, or by a full disk.
            found = unlink(file.c_str()) == 0 || errno == ENOENT ? Found::Removed : Found::Stuck;
        }
    }
    close(descriptor);
    return found;
}

enum class Made { Ours, Lost, Taken };

// Takes the flock of the file this program just made before writing in it, so that the file
// holds no line of a living owner without its flock. A program looking at the file holds the
// flock for a moment; one that found it stale may have removed it meanwhile.
Made HoldMadeFile(int descriptor, const std::filesystem::path& file) {
    const auto giveUp = std::chrono::steady_clock::now() + kPatience;
    while (flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK && errno != EINTR) {
            // No flock on this file system: the line written keeps others out.
            return Made::Ours;
        }
        if (std::chrono::steady_clock::now() > giveUp) {
            return Made::Taken;
        }
        std::this_thread::sleep_for(kPause / 10);
    }
    return StillNamed(descriptor, file) ? Made::Ours : Made::Lost;
}

}  // namespace

std::filesystem::path ProgramFolderLock::LockFilePath(const std::filesystem::path& programFolder) {
    return programFolder / "plendra.lock";
}

ProgramFolderLock::ProgramFolderLock(const std::filesystem::path& programFolder)
    : file_(LockFilePath(programFolder)) {
    const auto giveUp = std::chrono::steady_clock::now() + kPatience;
    while (std::chrono::steady_clock::now() < giveUp) {
        const int descriptor = open(file_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (descriptor >= 0) {
            const Made made = HoldMadeFile(descriptor, file_);
            if (made != Made::Ours) {
                close(descriptor);
                if (made == Made::Lost) {
                    continue;
                }
                state_ = State::AlreadyRunning;
                return;
            }
            const std::string owner =
                std::to_string(getpid()) + "\n" + ProgramOf("self") + "\n" + HostName() + "\n";
            if (write(descriptor, owner.data(), owner.size()) != ssize_t(owner.size())) {
                unlink(file_.c_str());
                close(descriptor);
                state_ = State::Unavailable;
                return;
            }
            descriptor_ = descriptor;
            state_ = State::First;
            return;
        }
        if (errno != EEXIST) {
            state_ = State::Unavailable;
            return;
        }
        switch (LookAtLock(file_)) {
            case Found::Held:
                state_ = State::AlreadyRunning;
                return;
            case Found::Stuck:
                state_ = State::Unavailable;
                return;
            case Found::Removed:
                break;
            case Found::LookAgain:
                std::this_thread::sleep_for(kPause);
                break;
        }
    }
    state_ = State::AlreadyRunning;
}

ProgramFolderLock::~ProgramFolderLock() {
    if (descriptor_ >= 0) {
        unlink(file_.c_str());
        close(descriptor_);
    }
}

}  // namespace plendra
