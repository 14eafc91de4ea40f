// plendra-cli: reads, writes and checks user database files, lists a day's agenda, searches
// them, exports them to iCalendar and vCard, syncs them with a CalDAV and CardDAV server, encrypts
// and decrypts them and converts units over the program's core.

#include "cli/command_table.h"
#include "cli/commands.h"
#include "cli/exchange_tool.h"

namespace {

using plendra::cli::Command;

// The exports, imports, conversions and the sync run in the exchange tool beside this one, which
// loads libical, libcrypto and libcurl: the other commands start without them.
constexpr Command kCommands[] = {
    {"decode", &plendra::cli::RunDecode},
    {"encode", &plendra::cli::RunEncode, false},
    {"check", &plendra::cli::RunCheck},
    {"convert", &plendra::cli::RunConvert, false},
    {"agenda", &plendra::cli::RunAgenda},
    {"search", &plendra::cli::RunSearch},
    {"export-ics", &plendra::cli::RunInExchangeTool<plendra::cli::kExportIcs>},
    {"export-vcf", &plendra::cli::RunInExchangeTool<plendra::cli::kExportVcf>},
    {"import-ics", &plendra::cli::RunInExchangeTool<plendra::cli::kImportIcs>},
    {"import-vcf", &plendra::cli::RunInExchangeTool<plendra::cli::kImportVcf>},
    {"encrypt", &plendra::cli::RunInExchangeTool<plendra::cli::kEncrypt>},
    {"decrypt", &plendra::cli::RunInExchangeTool<plendra::cli::kDecrypt>},
    {"sync", &plendra::cli::RunInExchangeTool<plendra::cli::kSync>},
};

}  // namespace

int main(int argc, char** argv) {
    return plendra::cli::RunCommand(argc, argv, kCommands);
}
