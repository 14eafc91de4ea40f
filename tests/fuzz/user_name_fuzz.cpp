// The user-name check: a name it accepts names a file directly inside db/ and nothing else.

#include "fuzz_check.h"
#include "storage/accounts.h"
#include "storage/user_database.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view name(reinterpret_cast<const char*>(data), size);
    // A refused name ends the run here; the checks below bind accepted names only.
    if (!plendra::CheckUserName(name)) {
        return 0;
    }
    const std::filesystem::path base("/base");
    const std::filesystem::path file = plendra::UserDatabasePath(base, name);
    FUZZ_CHECK(file.parent_path() == base / "db");
    const std::string stem = file.filename().string();
    // The extension alone is four bytes, so a size above 4 means that something stands in front of
    // it.
    FUZZ_CHECK(stem.ends_with(".tdb") && stem.size() > 4);
    FUZZ_CHECK(stem.find('/') == std::string::npos && stem.find('\0') == std::string::npos);
    FUZZ_CHECK(file.lexically_normal() == file);
    // front() and back() need at least one byte, so an accepted name must not be empty.
    FUZZ_CHECK(name.front() != ' ' && name.back() != ' ' && name != "." && name != "..");
    return 0;
}
