// plendra-cli-exchange: the exports, imports, conversions and the sync of plendra-cli, which
// need libical, libcrypto (the conversions check the password against the verifier) and
// libcurl. plendra-cli runs it for them (exchange_tool.h), so that its other commands start
// without loading those libraries.

#include "cli/command_table.h"
#include "cli/commands.h"

namespace {

constexpr plendra::cli::Command kCommands[] = {
    {"export-ics", &plendra::cli::RunExportIcs},
    {"export-vcf", &plendra::cli::RunExportVcf},
    {"import-ics", &plendra::cli::RunImportIcs},
    {"import-vcf", &plendra::cli::RunImportVcf},
    {"encrypt", &plendra::cli::RunEncrypt},
    {"decrypt", &plendra::cli::RunDecrypt},
    {"sync", &plendra::cli::RunSync},
};

}  // namespace

int main(int argc, char** argv) {
    return plendra::cli::RunCommand(argc, argv, kCommands);
}
