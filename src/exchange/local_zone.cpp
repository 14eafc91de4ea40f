#include "exchange/local_zone.h"

#include <libical/ical.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string_view>

namespace plendra {
namespace {

// name, when libical has a zone of that name (and so a VTIMEZONE to write for it).
std::string Known(std::string name) {
    if (name.empty() || name.find('/') == std::string::npos || name.front() == '/') {
        return {};
    }
    return icaltimezone_get_builtin_timezone(name.c_str()) ? name : std::string();
}

// The zone name of a path into the zone database: what follows "zoneinfo/".
std::string ZoneOfPath(const std::string& path) {
    constexpr std::string_view kDatabase = "zoneinfo/";
    const std::size_t at = path.rfind(kDatabase);
    return at == std::string::npos ? std::string() : path.substr(at + kDatabase.size());
}

}  // namespace

std::string LocalZoneName() {
    if (const char* tz = std::getenv("TZ")) {
        std::string_view name = tz;
        if (!name.empty() && name.front() == ':') {
            name.remove_prefix(1);
        }
        // A TZ that holds a rule ("MSK-3") or a path names no zone of the database.
        const std::string fromPath = ZoneOfPath(std::string(name));
        return Known(fromPath.empty() ? std::string(name) : fromPath);
    }
    std::error_code error;
    const std::filesystem::path link = std::filesystem::read_symlink("/etc/localtime", error);
    if (!error) {
        if (std::string name = Known(ZoneOfPath(link.string())); !name.empty()) {
            return name;
        }
    }
    std::ifstream file("/etc/timezone");
    std::string name;
    std::getline(file, name);
    return Known(name);
}

}  // namespace plendra
