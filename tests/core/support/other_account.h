#pragma once

#include <pwd.h>
#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <thread>

namespace plendra::test {

// A second local account, to own what another user of the computer could plant.
struct OtherAccount {
    uid_t uid;
    gid_t gid;
};

inline constexpr const char* kOtherAccountName = "plendra-other";

// The account kOtherAccountName, made with useradd when it is missing. Only root can make it
// and give a file to it (the tests run as root, here and in CI): none otherwise.
inline std::optional<OtherAccount> FindOtherAccount() {
    if (::geteuid() != 0) {
        return std::nullopt;
    }
    // Tests run in parallel: a useradd may fail on the lock of another one making the account.
    for (int attempt = 0; attempt < 20; ++attempt) {
        if (const passwd* entry = ::getpwnam(kOtherAccountName)) {
            return OtherAccount{entry->pw_uid, entry->pw_gid};
        }
        if (std::system("useradd --system --no-create-home --shell /usr/sbin/nologin "
                        "plendra-other >/dev/null 2>&1") != 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    return std::nullopt;
}

// A symbolic link at link to target, owned by account as if it had made it.
inline bool PlantLink(const std::filesystem::path& target, const std::filesystem::path& link,
                      const OtherAccount& account) {
    std::error_code failed;
    std::filesystem::create_symlink(target, link, failed);
    return !failed && ::lchown(link.c_str(), account.uid, account.gid) == 0;
}

}  // namespace plendra::test
