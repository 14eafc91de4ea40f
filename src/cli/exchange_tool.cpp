/*
 * Replaces the current process with the exchange tool found in the same directory, passing on the
 * command, its arguments and the password option. Control comes back only on failure.
 */
#include "cli/exchange_tool.h"

#include "cli/commands.h"
#include "cli/database_password.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string_view>

namespace plendra::cli {
namespace {

constexpr std::string_view kExchangeTool = "plendra-cli-exchange";

}  // namespace

int RunInExchangeTool(std::string_view command, const std::vector<std::string>& args) {
    std::error_code failed;
    // The link gives the running program's own path, so neither PATH nor the working directory
    // matters: /opt/bin/plendra-cli leads to /opt/bin/plendra-cli-exchange.
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", failed);
    const std::filesystem::path tool = self.parent_path() / kExchangeTool;
    std::vector<std::string> words = {tool.string(), std::string(command)};
    words.insert(words.end(), args.begin(), args.end());
    const std::vector<std::string> password = PasswordFileArguments();
    words.insert(words.end(), password.begin(), password.end());
    std::vector<char*> argv;
    // argv points into the strings of words, so words must not change from here on.
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    if (!failed) {
        ::execv(tool.c_str(), argv.data());
    }
    const int error = failed ? failed.value() : errno;
    std::cerr << "Не удалось запустить " << tool.string() << ": " << std::strerror(error) << ".\n";
    return kExitFailure;
}

}  // namespace plendra::cli
