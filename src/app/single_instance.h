#pragma once

#include <QLockFile>
#include <QString>

namespace plendra {

// The lock that lets one program run per program folder: two programs on one folder would
// overwrite each other's user list, counter and database files. The lock file lives in the
// program folder itself, where only those who may write the folder can make it (a name in the
// shared temporary folder could be taken first by any local account). A lock whose program
// died is taken over; the lock goes with the object.
class SingleInstance {
  public:
    explicit SingleInstance(const QString& programFolder);
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    enum class State {
        First,           // this program holds the folder
        AlreadyRunning,  // another living program holds it
        Unavailable,     // the lock file cannot be made (the folder is not writable)
    };
    State Status() const { return state_; }
    bool IsFirst() const { return state_ == State::First; }

    // The lock file of a program folder.
    static QString LockFilePath(const QString& programFolder);

  private:
    QLockFile lock_;
    State state_;
};

}  // namespace plendra
