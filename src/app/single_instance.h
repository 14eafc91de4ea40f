#pragma once

#include <QLockFile>
#include <QString>

namespace plendra {

// The lock that lets one program run per program folder: two programs on one folder would
// overwrite each other's user list, counter and database files. The lock file lives in the
// system's temporary folder, named after the program folder, so nothing inside the program
// folder is touched; it goes with the object (or with the process, should it die).
class SingleInstance {
  public:
    explicit SingleInstance(const QString& programFolder);
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // False when another program holds the folder.
    bool IsFirst() const { return first_; }

    // The lock file of a program folder (one per canonical folder path).
    static QString LockFilePath(const QString& programFolder);

  private:
    QLockFile lock_;
    bool first_;
};

}  // namespace plendra
