#include "cli/cli_io.h"
#include "cli/commands.h"
#include "storage/database_file.h"

namespace plendra::cli {
namespace {

// Standard output gets the file form as it is encoded, whole chunks of 45 bytes at a time
// (about a megabyte), so a large file is never held whole.
constexpr std::size_t kPieceBytes = 45 * 23302;

}  // namespace

// Writes any file's bytes, unchanged, in the user database file form, so that decode gives
// them back exactly.
int RunEncode(const std::vector<std::string>& args) {
    constexpr std::string_view kUsage = "encode FILE [-o OUT]";
    const std::optional<FileJob> parsed = ParseFileJob(args, kUsage);
    if (!parsed) {
        return kExitUsage;
    }
    if (!parsed->output) {
        bool written = true;
        const auto encodePiece = [&written](std::string_view piece) {
            written = WriteOutput(std::nullopt, EncodeDatabaseFile(piece));
            return written;
        };
        return ReadInputInPieces(parsed->input, kPieceBytes, encodePiece) && written ? kExitDone
                                                                                     : kExitUsage;
    }
    const std::optional<FileJob> job = StartFileJob(args, kUsage);
    if (!job) {
        return kExitUsage;
    }
    return WriteOutput(job->output, EncodeDatabaseFile(job->bytes)) ? kExitDone : kExitUsage;
}

}  // namespace plendra::cli
