#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plendra::cli {

// The password of the user database files a command reads: the first line of the file that
// "--password-file F" names or, without it, typed at the terminal without echo. Never an
// argument or the environment, which other accounts and the shell's history could read.

// Takes "--password-file F" out of a command's arguments; std::nullopt after printing the usage
// when F is missing or the option is given twice. The file is read only when a password is
// needed.
std::optional<std::vector<std::string>> TakePasswordOption(std::vector<std::string> args);

// Whether the command was given --password-file.
bool PasswordFileGiven();
// "--password-file F" again when it was given, for a command run in another program.
std::vector<std::string> PasswordFileArguments();

// Whether a password can be typed: there is a terminal to ask at.
bool TerminalAvailable();

// A line typed at the terminal after prompt, with echo off (back on when a signal ends the
// program meanwhile); std::nullopt when there is no terminal.
std::optional<std::string> AskAtTerminal(std::string_view prompt);

// The password (Windows-1251) for file: read or asked for once per run and wiped when the run
// ends; a prompt names file, followed by note. nullptr after printing why there is none (no
// terminal and no --password-file, a password file that cannot be read).
const std::string* DatabasePassword(std::string_view file, std::string_view note = {});

}  // namespace plendra::cli
