/*
 * Gets a password either from the output of a shell command or from the terminal. With a command
 * given, ServerPassword relies on it alone: a failure ends in std::nullopt, with no question at
 * the terminal instead. The command's output passes through a pipe into a string of fixed
 * capacity, and counts only once the command has exited with code 0. Failure messages give the
 * reason but never what the command printed.
 */
#include "cli/server_password.h"

#include "cli/database_password.h"
#include "storage/secrets.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>

extern char** environ;

namespace plendra::cli {
namespace {

// No password is longer; a command that prints more printed something else.
constexpr std::size_t kMostBytes = 64 * 1024;

// Growing to the capacity first, which allocates nothing, lets the wipe also reach bytes past the
// current size.
void Wipe(std::string& secret) {
    secret.resize(secret.capacity());
    WipeSecret(secret.data(), secret.size());
    secret.clear();
}

std::optional<std::string> CommandFailed(const std::string& why) {
    std::cerr << "Пароль сервера не получен: команда --password-command " << why << ".\n";
    return std::nullopt;
}

// The standard output of command run by the shell, its standard input and error the user's.
std::optional<std::string> RunPasswordCommand(const std::string& command) {
    int pipe[2];
    // O_CLOEXEC keeps the pipe's own descriptors out of the command; the copy made by dup2 as its
    // standard output stays open.
    if (::pipe2(pipe, O_CLOEXEC) != 0) {
        return CommandFailed(std::string("не запущена: ") + std::strerror(errno));
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe[1], STDOUT_FILENO);
    const char* argv[] = {"sh", "-c", command.c_str(), nullptr};
    pid_t child = -1;
    const int spawned =
        posix_spawn(&child, "/bin/sh", &actions, nullptr, const_cast<char* const*>(argv), environ);
    // The parent's write end must be closed before reading, or read would never see the end of the
    // output.
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe[1]);
    // posix_spawn returns the error number itself. A command the shell cannot find is no error
    // here: it shows up below as exit code 127.
    if (spawned != 0) {
        ::close(pipe[0]);
        return CommandFailed(std::string("не запущена: ") + std::strerror(spawned));
    }
    std::string output;
    output.reserve(kMostBytes);  // never moves, leaving a copy of the password behind
    char buffer[4096];
    bool tooLong = false;
    for (;;) {
        const ssize_t got = ::read(pipe[0], buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            break;
        }
        // Checked before appending, so the reserved buffer never grows: 65536 bytes in all still
        // pass, 65537 do not.
        if (output.size() + std::size_t(got) > kMostBytes) {
            tooLong = true;
            break;
        }
        output.append(buffer, std::size_t(got));
    }
    WipeSecret(buffer, sizeof buffer);
    ::close(pipe[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    // The read end is closed before the wait, so a command still writing cannot block on a full
    // pipe. That may kill it by a signal, hence tooLong is reported first.
    if (tooLong || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        Wipe(output);
        if (tooLong) {
            return CommandFailed("вывела больше " + std::to_string(kMostBytes / 1024) +
                                 " КБ: это не пароль");
        }
        return CommandFailed(WIFEXITED(status)
                                 ? "завершилась с кодом " + std::to_string(WEXITSTATUS(status))
                                 : "прервана сигналом " + std::to_string(WTERMSIG(status)));
    }
    // "abc\r\n" gives "abc", "abc\n\n" keeps one "\n", and a "\r" with no "\n" after it stays.
    if (output.ends_with('\n')) {
        output.pop_back();
        if (output.ends_with('\r')) {
            output.pop_back();
        }
    }
    return output;
}

}  // namespace

std::optional<std::string> ServerPassword(const std::optional<std::string>& command,
                                          std::string_view prompt) {
    if (command) {
        return RunPasswordCommand(*command);
    }
    std::optional<std::string> typed = AskAtTerminal(prompt);
    if (!typed) {
        std::cerr << "Пароль сервера не задан: укажите --password-command КОМАНДА (её вывод — "
                     "пароль) или запустите синхронизацию в терминале.\n";
    }
    return typed;
}

}  // namespace plendra::cli
