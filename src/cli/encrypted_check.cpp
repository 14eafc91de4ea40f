/*
 * Checks an encrypted file in two readings. The first keeps only the header bytes and counts the
 * rest, which is enough to judge the header and the chunk sizes before a password is asked for.
 * The second feeds the file to a reader that passes the decrypted text straight to the structure
 * checker, so the text is not collected here.
 */
#include "cli/encrypted_check.h"

#include "cli/check_report.h"
#include "cli/cli_io.h"
#include "cli/commands.h"
#include "cli/database_password.h"
#include "cli/encrypted_input.h"
#include "storage/encrypted_database.h"
#include "storage/structure_check.h"

#include <cstdint>
#include <iostream>

namespace plendra::cli {

namespace {

constexpr std::size_t kPieceBytes = std::size_t(1) << 18;

// The password to check the chunks with; std::nullopt when the check goes without one.
std::optional<const std::string*> CheckingPassword(const std::string& file) {
    // Three outcomes: std::nullopt means check without a password, a null pointer inside means
    // getting one failed and was reported, and otherwise it points to the password.
    if (!PasswordFileGiven() && !TerminalAvailable()) {
        return std::nullopt;
    }
    const std::string* password = DatabasePassword(file, " (Enter — проверить без пароля)");
    // An empty answer counts as "no password" only at the terminal; an empty first line in a
    // password file is used as the password.
    if (password != nullptr && password->empty() && !PasswordFileGiven()) {
        return std::nullopt;
    }
    return password;
}

}  // namespace

int CheckEncryptedFile(const std::string& file, const OpenedFile& opened) {
    // What the key is not needed for: the header and the sizes of the chunks.
    std::string start;
    std::uint64_t size = 0;
    const auto measure = [&](std::string_view piece) {
        // Once start is full the length comes to 0 and later pieces add only to size.
        start.append(
            piece.substr(0, kEncryptedHeaderBytes - std::min(start.size(), kEncryptedHeaderBytes)));
        size += piece.size();
        return true;
    };
    if (!ReadInputInPieces(opened, kPieceBytes, measure)) {
        return kExitUsage;
    }
    const std::optional<EncryptedHeader> header = ReadEncryptedHeader(start);
    if (!header) {
        std::cout << file << ": заголовок зашифрованного файла повреждён\n";
        return kExitProblems;
    }
    // The subtraction is unsigned and would wrap for a file shorter than the header, so it has to
    // stay after the header check.
    const ChunkLayout layout = CheckChunkLayout(*header, size - kEncryptedHeaderBytes);
    if (!layout.ok) {
        std::cout << file << ": фрагмент " << layout.chunks << " обрезан\n";
        return kExitProblems;
    }
    const std::optional<const std::string*> password = CheckingPassword(file);
    if (!password) {
        std::cout << file << ": зашифрован; подпись, заголовок и размеры фрагментов ("
                  << layout.chunks << ") в порядке; без пароля фрагменты не проверены\n";
        return kExitDone;
    }
    if (*password == nullptr) {
        return kExitUsage;
    }
    StructureChecker checker;
    EncryptedTextReader reader(**password, kKeyCostFloor,
                               [&checker](std::string_view bytes) { checker.AddBytes(bytes); });
    if (!ReadInputInPieces(opened, kPieceBytes,
                           [&reader](std::string_view piece) { return reader.Feed(piece); })) {
        return kExitUsage;
    }
    const EncryptedTextRead read = reader.Finish();
    if (!ReportOpening(file, read.opening)) {
        return read.opening == EncryptedOpening::NoMemory ? kExitFailure : kExitUsage;
    }
    // A bad chunk does not end the check: the text handed over before it still gets its structure
    // report, marked incomplete through read.Complete().
    if (read.chunkFailure) {
        std::cout << file << ": " << ChunkFailureText(*read.chunkFailure)
                  << "; проверена прочитанная часть\n";
    }
    if (read.copyFailedLine != 0) {
        ReportDecodingStop(file, read.copyFailedLine, read.copyFailedColumn);
    }
    return ReportStructure(file, checker.Finish(), read.Complete(),
                           "зашифрован, фрагментов " + std::to_string(layout.chunks));
}

}  // namespace plendra::cli
