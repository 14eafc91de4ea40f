#pragma once

#include <QString>

#include <filesystem>

namespace plendra {

// A folder or file name from Qt as the storage core takes it.
inline std::filesystem::path FileSystemPath(const QString& path) {
    return std::filesystem::path(path.toStdU16String());
}

}  // namespace plendra
