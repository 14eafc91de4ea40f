#pragma once

#include <QDir>
#include <QString>

#include <filesystem>

namespace plendra {

// A folder or file name from Qt as the storage core takes it.
inline std::filesystem::path FileSystemPath(const QString& path) {
    return std::filesystem::path(path.toStdU16String());
}

// A path from the storage core as the program shows it.
inline QString ShownPath(const std::filesystem::path& path) {
    return QDir::toNativeSeparators(QString::fromStdU16String(path.u16string()));
}

}  // namespace plendra
