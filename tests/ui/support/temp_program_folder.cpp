/*
 * Copies the data folder into a temporary directory and gives tests byte-level access to the files
 * there by relative path. Tests can change the copy freely, because the source tree is only read.
 */
#include "support/temp_program_folder.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace plendra::test {

TempProgramFolder::TempProgramFolder() {
    const QDir source(QStringLiteral(PLENDRA_DATA_DIR));
    QDirIterator entries(source.path(), QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        const QString from = entries.next();
        const QString relative = source.relativeFilePath(from);
        const QString to = dir_.filePath(relative);
        if (QFileInfo(from).isDir()) {
            // Directories are made in their own right, so one that holds nothing but a .keep file
            // still exists in the copy.
            QDir().mkpath(to);
        } else if (QFileInfo(from).fileName() != QLatin1String(".keep")) {
            QDir().mkpath(QFileInfo(to).path());
            QFile::copy(from, to);
            // QFile::copy carries the permissions over; a read-only source would otherwise leave a
            // file the program cannot write.
            QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner);
        }
    }
}

QString TempProgramFolder::File(const QString& relative) const {
    return dir_.filePath(relative);
}

// A file that cannot be opened gives the same empty result as an empty file.
QByteArray TempProgramFolder::Read(const QString& relative) const {
    QFile in(File(relative));
    if (!in.open(QIODevice::ReadOnly)) {
        return {};
    }
    return in.readAll();
}

void TempProgramFolder::Write(const QString& relative, const QByteArray& bytes) const {
    QDir().mkpath(QFileInfo(File(relative)).path());
    QFile out(File(relative));
    if (out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        out.write(bytes);
    }
}

}  // namespace plendra::test
