/*
 * Obtains one password per run and keeps it in a single static Secret that the functions here
 * share. TakePasswordOption has to run first, because it records the password file's name there
 * and DatabasePassword picks its source by it: that file when one is named, otherwise /dev/tty.
 * The answer is converted, stored and handed out by pointer, so later calls neither read nor ask
 * again. The UTF-8 copy is wiped right after the conversion, the stored one when the static is
 * destroyed.
 */
#include "cli/database_password.h"

#include "storage/cp1251_text.h"
#include "storage/line_file.h"
#include "storage/secrets.h"

#include <fcntl.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <iostream>

namespace plendra::cli {

namespace {

constexpr std::string_view kOption = "--password-file";

// Wipes a copy of the password where it lies, within its capacity, and empties it.
void Wipe(std::string& secret) {
    // Growing to the capacity does not reallocate, and it brings bytes left past the current end
    // by a longer value within reach of the wipe.
    secret.resize(secret.capacity());
    WipeSecret(secret.data(), secret.size());
    secret.clear();
}

// Wiped when the program ends, however main returns.
struct Secret {
    std::optional<std::string> passwordFile;
    std::optional<std::string> password;
    ~Secret() {
        if (password) {
            Wipe(*password);
        }
    }
};

// The static is built on the first call and destroyed at normal program exit, which is what
// triggers the wipe.
Secret& Run() {
    static Secret secret;
    return secret;
}

// The terminal's settings while echo is off, to put back when a signal ends the program.
int echoTerminal = -1;
termios echoSettings{};

void RestoreEchoAndRaise(int signal) {
    ::tcsetattr(echoTerminal, TCSAFLUSH, &echoSettings);
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

}  // namespace

std::optional<std::string> AskAtTerminal(std::string_view prompt) {
    const int terminal = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (terminal < 0) {
        return std::nullopt;
    }
    termios settings{};
    const bool canHide = ::tcgetattr(terminal, &settings) == 0;
    if (canHide) {
        // Both are filled before the handlers are installed, so a signal arriving straight after
        // finds a valid descriptor and settings to restore.
        echoTerminal = terminal;
        echoSettings = settings;
        ::signal(SIGINT, RestoreEchoAndRaise);
        ::signal(SIGTERM, RestoreEchoAndRaise);
        ::signal(SIGHUP, RestoreEchoAndRaise);
        termios hidden = settings;
        hidden.c_lflag &= ~tcflag_t(ECHO);
        ::tcsetattr(terminal, TCSAFLUSH, &hidden);
    }
    [[maybe_unused]] const ssize_t shown = ::write(terminal, prompt.data(), prompt.size());
    std::string line;
    line.reserve(256);  // a password typed in full never moves, leaving a copy behind
    char c = 0;
    for (;;) {
        const ssize_t got = ::read(terminal, &c, 1);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        // End of input or a read error ends the line as Enter does: what came before is returned,
        // possibly an empty string.
        if (got <= 0 || c == '\n') {
            break;
        }
        line.push_back(c);
    }
    // When input ends without a line feed, c still holds the last character of the password.
    c = 0;
    if (canHide) {
        ::tcsetattr(terminal, TCSAFLUSH, &settings);
        for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
            ::signal(signal, SIG_DFL);
        }
        echoTerminal = -1;
    }
    [[maybe_unused]] const ssize_t newline = ::write(terminal, "\n", 1);
    ::close(terminal);
    return line;
}

namespace {

// The first line of the password file, without its line end.
std::optional<std::string> ReadPasswordFile(const std::string& file) {
    std::string firstLine;
    bool ended = false;
    // Returns false to stop at the first line end. For "abc\r\ndef" end is 3, so "abc" is appended
    // and ended becomes true; without a line end npos makes substr take the whole piece.
    const auto take = [&](std::string_view piece) {
        const std::size_t end = piece.find_first_of("\r\n");
        firstLine.append(piece.substr(0, end));
        ended = end != std::string_view::npos;
        return !ended;
    };
    if (const Result<void> read = ReadFileInPieces(file, 4096, take); !read) {
        Wipe(firstLine);
        std::cerr << read.Error().message << "\n";
        return std::nullopt;
    }
    return firstLine;
}

}  // namespace

std::optional<std::vector<std::string>> TakePasswordOption(std::vector<std::string> args) {
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (args[i] != kOption) {
            continue;
        }
        if (i + 1 == args.size() || Run().passwordFile) {
            std::cerr << "Использование: " << kOption << " ФАЙЛ (первая строка файла — пароль)\n";
            return std::nullopt;
        }
        Run().passwordFile = args[i + 1];
        args.erase(args.begin() + std::ptrdiff_t(i), args.begin() + std::ptrdiff_t(i + 2));
        // The erase moved the next unread word to i, so i steps back before the loop's ++i. At i =
        // 0 the unsigned value wraps to its maximum and ++i returns it to 0.
        --i;
    }
    return args;
}

bool PasswordFileGiven() {
    return Run().passwordFile.has_value();
}

std::vector<std::string> PasswordFileArguments() {
    if (!Run().passwordFile) {
        return {};
    }
    return {std::string(kOption), *Run().passwordFile};
}

bool TerminalAvailable() {
    const int terminal = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (terminal < 0) {
        return false;
    }
    ::close(terminal);
    return true;
}

const std::string* DatabasePassword(std::string_view file, std::string_view note) {
    Secret& run = Run();
    if (run.password) {
        // One password serves every file of the run, whatever file is passed. The pointer holds
        // until the program ends, since a stored password is not replaced.
        return &*run.password;
    }
    std::optional<std::string> typed =
        run.passwordFile
            ? ReadPasswordFile(*run.passwordFile)
            : AskAtTerminal("Пароль для " + std::string(file) + std::string(note) + ": ");
    if (!typed) {
        // ReadPasswordFile has already printed its own error. Nothing is stored on failure, so a
        // later call tries again.
        if (!run.passwordFile) {
            std::cerr << "Файл " << file << " зашифрован: задайте пароль ключом " << kOption
                      << " ФАЙЛ или запустите команду в терминале.\n";
        }
        return nullptr;
    }
    // Typed and stored as UTF-8; the database's verifier and key are of its Windows-1251 bytes.
    run.password = Cp1251FromUtf8(*typed);
    Wipe(*typed);
    return &*run.password;
}

}  // namespace plendra::cli
