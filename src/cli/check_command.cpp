#include "cli/check_report.h"
#include "cli/cli_io.h"
#include "cli/commands.h"
#include "cli/encrypted_check.h"
#include "storage/encrypted_file.h"
#include "storage/structure_check.h"

namespace plendra::cli {

// Decodes a user database file (or its .bak, .damaged copy: any file of that form) and lists
// where decoding stopped, counted from 1 in the file as an editor shows it, and every
// structural problem with its line of the text (counted from 0, as the header lines are
// numbered), or one summary line for a sound file. The decoded lines are checked as they come:
// neither the file nor its text is held. A file of the encrypted form is checked by
// CheckEncryptedFile.
int RunCheck(const std::vector<std::string>& args) {
    if (args.size() != 1) {
        return PrintUsage("check FILE");
    }
    const std::optional<OpenedFile> opened = OpenInput(args[0]);
    if (!opened) {
        return kExitUsage;
    }
    bool encrypted = false;
    const auto look = [&encrypted](std::string_view first) {
        encrypted = IsEncryptedDatabaseFile(first);
        return false;
    };
    if (!ReadInputInPieces(*opened, kEncryptedSignature.size(), look)) {
        return kExitUsage;
    }
    if (encrypted) {
        return CheckEncryptedFile(args[0], *opened);
    }
    StructureChecker checker;
    const std::optional<DecodedFile> decoded = DecodeDatabaseInPieces(
        *opened, [&checker](std::string_view bytes) { checker.AddBytes(bytes); });
    if (!decoded) {
        return kExitUsage;
    }
    const StructureReport report = checker.Finish();
    if (!decoded->ok) {
        ReportDecodingStop(args[0], decoded->failedLine, decoded->failedColumn);
    }
    return ReportStructure(args[0], report, decoded->ok);
}

}  // namespace plendra::cli
