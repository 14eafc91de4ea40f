/*
 * Finds the command named by argv[1], takes the password option out of its arguments and runs it,
 * turning any exception into a message and kExitFailure. Both tools share it, each passing its own
 * table.
 */
#include "cli/command_table.h"

#include "cli/cli_io.h"
#include "cli/commands.h"
#include "cli/database_password.h"
#include "storage/secrets.h"

#include <exception>
#include <iostream>
#include <new>
#include <optional>

namespace plendra::cli {
namespace {

// One usage line naming every command: "decode|encode|check|convert|agenda|search|... ...".
int PrintCommands(std::span<const Command> commands) {
    std::string names;
    for (const Command& command : commands) {
        names += names.empty() ? "" : "|";
        names += command.name;
    }
    return PrintUsage(names + " ...");
}

int Dispatch(int argc, char** argv, std::span<const Command> commands) {
    if (argc >= 2) {
        const std::string_view name = argv[1];
        for (const Command& command : commands) {
            if (command.name != name) {
                continue;
            }
            // Has to come before the PasswordFileGiven test, which depends on the option having
            // been taken. With argc 2 the command gets an empty list.
            const std::optional<std::vector<std::string>> args =
                TakePasswordOption(std::vector<std::string>(argv + 2, argv + argc));
            if (!args) {
                return kExitUsage;
            }
            if (PasswordFileGiven() && !command.readsDatabase) {
                std::cerr << "Команда " << name << " не читает файлов базы данных: "
                          << "--password-file к ней не относится.\n";
                return kExitUsage;
            }
            return command.run(*args);
        }
    }
    // Reached without a command name or with one that matches no entry; names are compared whole,
    // so "dec" does not run decode.
    return PrintCommands(commands);
}

int Unforeseen(std::string_view what) {
    std::cerr << "Непредвиденная ошибка: " << what << "\n";
    return kExitFailure;
}

}  // namespace

int RunCommand(int argc, char** argv, std::span<const Command> commands) {
    // Comes first, so that it is in force before a command reads a database.
    SwitchOffCoreDumps();
    try {
        // bad_alloc derives from std::exception, so its handler must stand before the general one
        // to be reached.
        return Dispatch(argc, argv, commands);
    } catch (const std::bad_alloc&) {
        return Unforeseen("недостаточно памяти.");
    } catch (const std::exception& error) {
        return Unforeseen(std::string(error.what()) + ".");
    } catch (...) {
        return Unforeseen("неизвестная ошибка.");
    }
}

}  // namespace plendra::cli
