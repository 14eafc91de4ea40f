#pragma once

#include <fstream>
#include <string>

namespace plendra::bench {

// A field of /proc/self/status in kB ("VmRSS", "VmHWM").
inline long StatusKilobytes(const std::string& field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field + ":", 0) == 0) {
            return std::stol(line.substr(field.size() + 1));
        }
    }
    return -1;
}

// Starts the high-water mark again from the current resident set.
inline void ResetHighWater() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

}  // namespace plendra::bench
