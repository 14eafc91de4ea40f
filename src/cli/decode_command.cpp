#include "cli/cli_io.h"
#include "cli/commands.h"
#include "storage/database_file.h"

#include <iostream>

namespace plendra::cli {

// Writes the decoded bytes of a user database file exactly as reading gives them.
int RunDecode(const std::vector<std::string>& args) {
    const std::optional<InputOutput> files = ParseInputOutput(args);
    if (!files) {
        return PrintUsage("decode FILE [-o OUT]");
    }
    const std::optional<std::string> stored = ReadInput(files->input);
    if (!stored) {
        return kExitUsage;
    }
    const DecodedFile decoded = DecodeDatabaseFile(*stored);
    if (!WriteOutput(files->output, decoded.bytes)) {
        return kExitUsage;
    }
    if (!decoded.ok) {
        std::cerr << "Файл " << files->input << " прочитан не до конца: декодирование прервано.\n";
        return kExitProblems;
    }
    return kExitDone;
}

}  // namespace plendra::cli
