#pragma once

#include <filesystem>
#include <string>
#include <system_error>

#include <unistd.h>

// A folder of this process for a target that writes and reads files for every input: made
// empty once, removed at exit. It lies in memory where there can be one, since on a disk the
// file system, not the code under test, takes most of the time.
class ScratchFolder {
  public:
    explicit ScratchFolder(const std::string& name)
        : path_(Base() / (name + "-" + std::to_string(getpid()))) {
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }

  private:
    static std::filesystem::path Base() {
        std::error_code failed;
        if (std::filesystem::is_directory("/dev/shm", failed)) {
            return "/dev/shm";
        }
        return std::filesystem::temp_directory_path();
    }

    std::filesystem::path path_;
};
