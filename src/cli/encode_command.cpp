#include "cli/cli_io.h"
#include "cli/commands.h"
#include "storage/database_file.h"

namespace plendra::cli {
namespace {

// Standard output gets the file form as it is encoded from the file read a megabyte at a time,
// so a large file is never held whole.
constexpr std::size_t kPieceBytes = std::size_t(1) << 20;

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
        StreamOutput out(std::nullopt);
        bool written = true;
        DatabaseFileEncoder encoder([&](std::string_view bytes) {
            written = written && out.Write(bytes);
            return written;
        });
        const auto encodePiece = [&](std::string_view piece) {
            encoder.Add(piece);
            return written;
        };
        return ReadInputInPieces(parsed->input, kPieceBytes, encodePiece) && encoder.Finish()
                   ? kExitDone
                   : kExitUsage;
    }
    const std::optional<FileJob> job = StartFileJob(args, kUsage);
    if (!job) {
        return kExitUsage;
    }
    return WriteOutput(job->output, EncodeDatabaseFile(job->bytes)) ? kExitDone : kExitUsage;
}

}  // namespace plendra::cli
