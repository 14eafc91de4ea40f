#pragma once

#include <filesystem>

namespace plendra {

// The lock that lets one program run per program folder, the window program or a writing
// command of plendra-cli: two programs on one folder would overwrite each other's user list,
// counter and database files. The lock file lives in the program folder itself, where only
// those who may write the folder can make it (a name in the shared temporary folder could be
// taken first by any local account). It is made exclusively and holds the owner's process
// number, program name and host name, one a line, and the owner keeps an flock on it, as Qt's
// QLockFile does. A lock whose flock nobody holds is taken over when its owner is gone or
// when it names none (its program was killed before writing it, or the disk was full); the
// lock goes with the object.
class ProgramFolderLock {
  public:
    explicit ProgramFolderLock(const std::filesystem::path& programFolder);
    ~ProgramFolderLock();
    ProgramFolderLock(const ProgramFolderLock&) = delete;
    ProgramFolderLock& operator=(const ProgramFolderLock&) = delete;

    enum class State {
        First,           // this program holds the folder
        AlreadyRunning,  // another living program holds it
        Unavailable,     // the lock file cannot be made (the folder is not writable)
    };
    State Status() const { return state_; }
    bool IsFirst() const { return state_ == State::First; }

    // The lock file of a program folder.
    static std::filesystem::path LockFilePath(const std::filesystem::path& programFolder);

  private:
    std::filesystem::path file_;
    int descriptor_ = -1;
    State state_ = State::Unavailable;
};

}  // namespace plendra
