// plendra-cli: reads, writes and checks user database files and converts units over the
// program's core.

#include "cli/commands.h"

#include <iostream>
#include <string_view>

namespace {

struct Command {
    std::string_view name;
    int (*run)(const std::vector<std::string>&);
};

constexpr Command kCommands[] = {
    {"decode", &plendra::cli::RunDecode},
    {"encode", &plendra::cli::RunEncode},
    {"check", &plendra::cli::RunCheck},
    {"convert", &plendra::cli::RunConvert},
};

int PrintCommands() {
    std::cerr << "Использование: plendra-cli КОМАНДА ...\nКоманды:";
    for (const Command& command : kCommands) {
        std::cerr << " " << command.name;
    }
    std::cerr << "\n";
    return plendra::cli::kExitUsage;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        return PrintCommands();
    }
    const std::string_view name = argv[1];
    for (const Command& command : kCommands) {
        if (command.name == name) {
            return command.run(std::vector<std::string>(argv + 2, argv + argc));
        }
    }
    return PrintCommands();
}
