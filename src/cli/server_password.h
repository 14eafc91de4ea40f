#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace plendra::cli {

// The password of the sync server's account, never an argument, never stored, never shown:
// the standard output of the password command the user gave (run by /bin/sh as the user's own
// command line, say "pass show dav", its one trailing line end dropped) or, without one, typed
// at the terminal without echo after prompt. std::nullopt after printing why there is none (no
// terminal, a command that failed). The caller wipes it once it is no longer needed.
std::optional<std::string> ServerPassword(const std::optional<std::string>& command,
                                          std::string_view prompt);

}  // namespace plendra::cli
