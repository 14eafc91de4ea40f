// Writes a generated user database and the same data for other programs, for timing the
// program side by side with them:
//   plendra-make-large-db OUT.tdb [RECORDS] [PASSWORD] [--seed N] [--plain FILE]
//                         [--calcurse DIR] [--iterations N]
// RECORDS is 100000 and the password "test" by default; --iterations sets the work factor of
// its verifier (the program's own by default; a small one makes timed logins cheap). --plain writes
// the decoded text (Windows-1251, CR LF) and --calcurse an appointments file "apts" of the calendar
// entries in DIR. The counter file of the program folder must hold at least RECORDS so that new
// records get fresh numbers.

#include "large_database.h"
#include "storage/atomic_write.h"
#include "storage/database_file.h"
#include "storage/line_file.h"
#include "storage/password.h"

#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr const char* kUsage =
    "Использование: plendra-make-large-db OUT.tdb [RECORDS] [PASSWORD] [--seed N] "
    "[--plain FILE] [--calcurse DIR] [--iterations N]\n";

bool Write(const std::filesystem::path& file, std::string_view bytes) {
    const auto written = plendra::WriteFileAtomically(file, bytes);
    if (!written) {
        std::cerr << written.Error().message << "\n";
    }
    return bool(written);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> positional;
    std::optional<std::string> plain;
    std::optional<std::string> calcurse;
    std::uint32_t seed = 20240601;
    int iterations = plendra::kVerifierIterations;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if ((arg == "--seed" || arg == "--plain" || arg == "--calcurse" || arg == "--iterations") &&
            i + 1 < argc) {
            const std::string value = argv[++i];
            if (arg == "--iterations") {
                iterations = std::stoi(value);
            } else if (arg == "--seed") {
                seed = std::uint32_t(std::stoul(value));
            } else if (arg == "--plain") {
                plain = value;
            } else {
                calcurse = value;
            }
        } else if (arg.rfind("--", 0) == 0) {
            std::cerr << kUsage;
            return 2;
        } else {
            positional.push_back(arg);
        }
    }
    if (positional.empty() || positional.size() > 3) {
        std::cerr << kUsage;
        return 2;
    }
    const std::size_t records = positional.size() > 1 ? std::stoul(positional[1]) : 100000;
    const std::string password = positional.size() > 2 ? positional[2] : "test";
    const auto templateLines = plendra::ReadLineFile(PLENDRA_TEMPLATE_DATABASE);
    if (!templateLines) {
        std::cerr << templateLines.Error().message << "\n";
        return 2;
    }
    const plendra::DatabaseText text = plendra::bench::MakeLargeDatabase(
        *templateLines, records, plendra::MakePasswordVerifier(password, iterations), seed);
    if (!Write(positional[0], plendra::EncodeDatabaseText(text))) {
        return 2;
    }
    if (plain && !Write(*plain, plendra::JoinLines(text.Lines()))) {
        return 2;
    }
    if (calcurse) {
        std::filesystem::create_directories(*calcurse);
        if (!Write(std::filesystem::path(*calcurse) / "apts",
                   plendra::bench::CalcurseAppointments(text)) ||
            !Write(std::filesystem::path(*calcurse) / "todo", "")) {
            return 2;
        }
    }
    std::cout << positional[0] << ": " << text.Size() << " lines, " << records << " records\n";
    return 0;
}
