#include "cli/cli_io.h"
#include "cli/commands.h"

#include <iostream>

namespace plendra::cli {

// Writes the decoded bytes of a user database file exactly as reading gives them (the text of
// an encrypted one). Standard output gets them as they are decoded, a piece of the file at a
// time, so a large file is never held whole.
int RunDecode(const std::vector<std::string>& args) {
    const std::optional<FileJob> parsed = ParseFileJob(args, "decode FILE [-o OUT]");
    if (!parsed) {
        return kExitUsage;
    }
    std::string whole;
    bool written = true;
    const auto take = [&](std::string_view bytes) {
        if (parsed->output) {
            whole.append(bytes);
        } else if (written) {
            written = WriteOutput(std::nullopt, bytes);
        }
    };
    const std::optional<DecodedFile> decoded = DecodeDatabaseInPieces(parsed->input, take);
    if (!decoded || !written || (parsed->output && !WriteOutput(parsed->output, whole))) {
        return kExitUsage;
    }
    if (!decoded->ok) {
        std::cerr << "Файл " << parsed->input << " прочитан не до конца: декодирование прервано.\n";
        return kExitProblems;
    }
    return kExitDone;
}

}  // namespace plendra::cli
