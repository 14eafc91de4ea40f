#include "cli/cli_io.h"
#include "cli/commands.h"
#include "storage/database_file.h"

namespace plendra::cli {

// Writes any file's bytes, unchanged, in the user database file form, so that decode gives
// them back exactly.
int RunEncode(const std::vector<std::string>& args) {
    const std::optional<FileJob> job = StartFileJob(args, "encode FILE [-o OUT]");
    if (!job) {
        return kExitUsage;
    }
    return WriteOutput(job->output, EncodeDatabaseFile(job->bytes)) ? kExitDone : kExitUsage;
}

}  // namespace plendra::cli
