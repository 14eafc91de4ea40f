#include "cli/cli_io.h"
#include "cli/commands.h"
#include "storage/database_file.h"

#include <iostream>

namespace plendra::cli {
namespace {

// Standard output gets the bytes as they are decoded, a megabyte of the file at a time, so a
// large file is never held whole.
constexpr std::size_t kPieceBytes = std::size_t(1) << 18;

}  // namespace

// Writes the decoded bytes of a user database file exactly as reading gives them.
int RunDecode(const std::vector<std::string>& args) {
    constexpr std::string_view kUsage = "decode FILE [-o OUT]";
    const std::optional<FileJob> parsed = ParseFileJob(args, kUsage);
    if (!parsed) {
        return kExitUsage;
    }
    bool ok = true;
    if (parsed->output) {
        const std::optional<FileJob> job = StartFileJob(args, kUsage);
        if (!job) {
            return kExitUsage;
        }
        const DecodedFile decoded = DecodeDatabaseFile(job->bytes);
        if (!WriteOutput(job->output, decoded.bytes)) {
            return kExitUsage;
        }
        ok = decoded.ok;
    } else {
        DatabaseFileDecoder decoder;
        bool written = true;
        const auto decodePiece = [&](std::string_view piece) {
            decoder.FeedPiece(piece);
            written = WriteOutput(std::nullopt, decoder.Decoded());
            decoder.DropDecoded();
            return written && !decoder.Finished();
        };
        if (!ReadInputInPieces(parsed->input, kPieceBytes, decodePiece) || !written) {
            return kExitUsage;
        }
        decoder.FeedLastPiece();
        const DecodedFile rest = decoder.TakeResult();
        if (!WriteOutput(std::nullopt, rest.bytes)) {
            return kExitUsage;
        }
        ok = rest.ok;
    }
    if (!ok) {
        std::cerr << "Файл " << parsed->input << " прочитан не до конца: декодирование прервано.\n";
        return kExitProblems;
    }
    return kExitDone;
}

}  // namespace plendra::cli
