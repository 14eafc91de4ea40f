#include "app/single_instance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace plendra {

QString SingleInstance::LockFilePath(const QString& programFolder) {
    const QFileInfo folder(programFolder);
    const QString canonical = folder.canonicalFilePath().isEmpty() ? folder.absoluteFilePath()
                                                                   : folder.canonicalFilePath();
    const QByteArray hash =
        QCryptographicHash::hash(canonical.toUtf8(), QCryptographicHash::Sha256).toHex().left(32);
    return QDir(QStandardPaths::writableLocation(QStandardPaths::TempLocation))
        .filePath(QStringLiteral("plendra-%1.lock").arg(QString::fromLatin1(hash)));
}

SingleInstance::SingleInstance(const QString& programFolder) : lock_(LockFilePath(programFolder)) {
    // A lock is taken over only when its owner process is gone, never for its age: the
    // program runs for days.
    lock_.setStaleLockTime(0);
    first_ = lock_.tryLock(0);
}

}  // namespace plendra
