#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace plendra::cli {

struct Command {
    std::string_view name;
    int (*run)(const std::vector<std::string>& args);
    // Reads user database files, which take the password of --password-file when encrypted.
    bool readsDatabase = true;
};

// The main of plendra-cli and of its exchange tool: runs the command argv[1] names among
// commands with the arguments after it ("--password-file F" taken out for the password of an
// encrypted file, refused for a command that reads none), or prints the usage line naming them.
// Every command runs behind one guard: an error nobody foresaw (memory running out on a huge input,
// a library refusing an argument) ends the tool with a message and an exit code, never with an
// abort and a core dump; and the decoded databases the commands read stay out of core files.
int RunCommand(int argc, char** argv, std::span<const Command> commands);

}  // namespace plendra::cli
