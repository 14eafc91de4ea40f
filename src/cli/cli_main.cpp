// plendra-cli: reads, writes and checks user database files, lists a day's agenda, searches
// them, exports them to iCalendar and vCard and converts units over the program's core.

#include "cli/cli_io.h"
#include "cli/commands.h"
#include "storage/secrets.h"

#include <exception>
#include <iostream>
#include <new>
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
    {"import-ics", &plendra::cli::RunImportIcs}, {"import-vcf", &plendra::cli::RunImportVcf},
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

int Dispatch(int argc, char** argv) {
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

int Unforeseen(std::string_view what) {
    std::cerr << "Непредвиденная ошибка: " << what << "\n";
    return plendra::cli::kExitFailure;
}

}  // namespace

// Every command runs behind this one guard: an error nobody foresaw (memory running out on a
// huge input, a library refusing an argument) ends the tool with a message and an exit code,
// never with an abort and a core dump.
int main(int argc, char** argv) {
    // The decoded databases the commands read stay out of core files.
    plendra::SwitchOffCoreDumps();
    try {
        return Dispatch(argc, argv);
    } catch (const std::bad_alloc&) {
        return Unforeseen("недостаточно памяти.");
    } catch (const std::exception& error) {
        return Unforeseen(std::string(error.what()) + ".");
    } catch (...) {
        return Unforeseen("неизвестная ошибка.");
    }
}
