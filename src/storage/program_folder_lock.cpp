#include "storage/program_folder_lock.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <fstream>
#include <string>

namespace plendra {
namespace {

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

// Whether the lock file names a process of this computer that is gone, or that now runs
// another program than the one that made the lock.
bool OwnerGone(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::string pid;
    std::string program;
    std::string host;
    std::getline(in, pid);
    std::getline(in, program);
    std::getline(in, host);
    if (!host.empty() && host != HostName()) {
        return false;
    }
    const long number = pid.empty() ? 0 : std::strtol(pid.c_str(), nullptr, 10);
    if (number <= 0) {
        return false;
    }
    if (kill(pid_t(number), 0) != 0 && errno == ESRCH) {
        return true;
    }
    const std::string running = ProgramOf(std::to_string(number));
    return !running.empty() && !program.empty() && running != program;
}

// Removes a lock whose owner is gone, unless a living program still holds its flock.
bool RemoveStale(const std::filesystem::path& file) {
    const int descriptor = open(file.c_str(), O_RDWR | O_CLOEXEC);
    if (descriptor < 0) {
        return errno == ENOENT;
    }
    const bool free = flock(descriptor, LOCK_EX | LOCK_NB) == 0;
    if (free) {
        unlink(file.c_str());
    }
    close(descriptor);
    return free;
}

}  // namespace

std::filesystem::path ProgramFolderLock::LockFilePath(const std::filesystem::path& programFolder) {
    return programFolder / "plendra.lock";
}

ProgramFolderLock::ProgramFolderLock(const std::filesystem::path& programFolder)
    : file_(LockFilePath(programFolder)) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        descriptor_ = open(file_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (descriptor_ >= 0) {
            const std::string owner =
                std::to_string(getpid()) + "\n" + ProgramOf("self") + "\n" + HostName() + "\n";
            if (write(descriptor_, owner.data(), owner.size()) != ssize_t(owner.size())) {
                close(descriptor_);
                descriptor_ = -1;
                unlink(file_.c_str());
                state_ = State::Unavailable;
                return;
            }
            (void)flock(descriptor_, LOCK_EX | LOCK_NB);
            state_ = State::First;
            return;
        }
        if (errno != EEXIST) {
            state_ = State::Unavailable;
            return;
        }
        // A lock is taken over only when its owner is gone, never for its age: the program
        // runs for days.
        if (!OwnerGone(file_) || !RemoveStale(file_)) {
            state_ = State::AlreadyRunning;
            return;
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
