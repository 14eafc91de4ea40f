#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace plendra::cli {

// The exports, imports, conversions and the sync, which need libical, libcrypto and libcurl, run in
// the exchange tool plendra-cli-exchange beside plendra-cli, so that the other commands start
// without loading those libraries.
inline constexpr std::string_view kExportIcs = "export-ics";
inline constexpr std::string_view kExportVcf = "export-vcf";
inline constexpr std::string_view kImportIcs = "import-ics";
inline constexpr std::string_view kImportVcf = "import-vcf";
inline constexpr std::string_view kEncrypt = "encrypt";
inline constexpr std::string_view kDecrypt = "decrypt";
inline constexpr std::string_view kSync = "sync";

// Runs the command with args in the exchange tool, in place of this process, with the run's
// --password-file; returns only when the tool cannot be started, after saying why
// (kExitFailure).
int RunInExchangeTool(std::string_view command, const std::vector<std::string>& args);

template <const std::string_view& kCommand>
int RunInExchangeTool(const std::vector<std::string>& args) {
    return RunInExchangeTool(kCommand, args);
}

}  // namespace plendra::cli
