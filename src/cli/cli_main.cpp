// plendra-cli: reads, writes and checks user database files, lists a day's agenda, searches
// them, exports them to iCalendar and vCard and converts units over the program's core.

#include "cli/cli_io.h"
#include "cli/commands.h"

#include <string>
#include <string_view>

namespace {

struct Command {
    std::string_view name;
    int (*run)(const std::vector<std::string>&);
};

constexpr Command kCommands[] = {
    {"decode", &plendra::cli::RunDecode},        {"encode", &plendra::cli::RunEncode},
    {"check", &plendra::cli::RunCheck},          {"convert", &plendra::cli::RunConvert},
    {"agenda", &plendra::cli::RunAgenda},        {"search", &plendra::cli::RunSearch},
    {"export-ics", &plendra::cli::RunExportIcs}, {"export-vcf", &plendra::cli::RunExportVcf},
};

// One usage line naming every command: "decode|encode|check|convert|agenda|search|... ...".
int PrintCommands() {
    std::string commands;
    for (const Command& command : kCommands) {
        commands += commands.empty() ? "" : "|";
        commands += command.name;
    }
    return plendra::cli::PrintUsage(commands + " ...");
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
