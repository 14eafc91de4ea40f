#include "app/single_instance.h"

#include <QDir>

namespace plendra {

QString SingleInstance::LockFilePath(const QString& programFolder) {
    return QDir(programFolder).filePath(QStringLiteral("plendra.lock"));
}

SingleInstance::SingleInstance(const QString& programFolder) : lock_(LockFilePath(programFolder)) {
    // A lock is taken over only when its owner process is gone, never for its age: the
    // program runs for days.
    lock_.setStaleLockTime(0);
    if (lock_.tryLock(0)) {
        state_ = State::First;
    } else {
        state_ = lock_.error() == QLockFile::LockFailedError ? State::AlreadyRunning
                                                             : State::Unavailable;
    }
}

}  // namespace plendra
