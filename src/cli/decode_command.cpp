#include "cli/cli_io.h"
#include "cli/commands.h"
#include "storage/database_file.h"

#include <iostream>

namespace plendra::cli {

// Writes the decoded bytes of a user database file exactly as reading gives them.
int RunDecode(const std::vector<std::string>& args) {
    const std::optional<FileJob> job = StartFileJob(args, "decode FILE [-o OUT]");
    if (!job) {
        return kExitUsage;
    }
    const DecodedFile decoded = DecodeDatabaseFile(job->bytes);
    if (!WriteOutput(job->output, decoded.bytes)) {
        return kExitUsage;
    }
    if (!decoded.ok) {
        std::cerr << "Файл " << job->input << " прочитан не до конца: декодирование прервано.\n";
        return kExitProblems;
    }
    return kExitDone;
}

}  // namespace plendra::cli
