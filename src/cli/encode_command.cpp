#include "cli/cli_io.h"
#include "cli/commands.h"
#include "storage/database_file.h"
#include "storage/line_file.h"

namespace plendra::cli {

// Writes a plain database text (any line ends) in the user database file form.
int RunEncode(const std::vector<std::string>& args) {
    const std::optional<InputOutput> files = ParseInputOutput(args);
    if (!files) {
        return PrintUsage("encode FILE [-o OUT]");
    }
    const std::optional<std::string> text = ReadInput(files->input);
    if (!text) {
        return kExitUsage;
    }
    const std::string encoded = EncodeDatabaseFile(JoinLines(SplitLines(*text)));
    return WriteOutput(files->output, encoded) ? kExitDone : kExitUsage;
}

}  // namespace plendra::cli
