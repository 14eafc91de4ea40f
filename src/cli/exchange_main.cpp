// plendra-cli-exchange: the exports and imports of plendra-cli, which need libical and
// libcrypto. plendra-cli runs it for them (exchange_tool.h), so that its other commands start
// without loading those libraries.

#include "cli/command_table.h"
#include "cli/commands.h"

namespace {

constexpr plendra::cli::Command kCommands[] = {
    {"export-ics", &plendra::cli::RunExportIcs},
    {"export-vcf", &plendra::cli::RunExportVcf},
    {"import-ics", &plendra::cli::RunImportIcs},
    {"import-vcf", &plendra::cli::RunImportVcf},
};

}  // namespace

int main(int argc, char** argv) {
    return plendra::cli::RunCommand(argc, argv, kCommands);
}
