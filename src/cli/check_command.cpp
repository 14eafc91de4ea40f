#include "cli/cli_io.h"
#include "cli/commands.h"
#include "storage/structure_check.h"

#include <iostream>

namespace plendra::cli {

// Decodes a user database file (or its .bak, .damaged copy: any file of that form) and lists
// where decoding stopped, counted from 1 in the file as an editor shows it, and every
// structural problem with its line of the text (counted from 0, as the header lines are
// numbered), or one summary line for a sound file. The decoded lines are checked as they come:
// neither the file nor its text is held.
int RunCheck(const std::vector<std::string>& args) {
    if (args.size() != 1) {
        return PrintUsage("check FILE");
    }
    StructureChecker checker;
    const std::optional<DecodedFile> decoded = DecodeDatabaseInPieces(
        args[0], [&checker](std::string_view bytes) { checker.AddBytes(bytes); });
    if (!decoded) {
        return kExitUsage;
    }
    const StructureReport report = checker.Finish();
    if (!decoded->ok) {
        std::cout << args[0] << ": декодирование прервано в строке " << decoded->failedLine
                  << " файла, столбец " << decoded->failedColumn
                  << "; проверена прочитанная часть\n";
    }
    for (const StructureProblem& problem : report.problems) {
        std::cout << args[0] << ": строка " << problem.line << ": " << problem.message << "\n";
    }
    if (!decoded->ok || !report.problems.empty()) {
        return kExitProblems;
    }
    const auto& counts = report.recordCounts;
    std::cout << args[0] << ": в порядке; контактов " << counts[0] << ", заметок " << counts[1]
              << ", записей календаря " << counts[2] << ", ссылок " << counts[3] << ", задач "
              << counts[4] << "\n";
    return kExitDone;
}

}  // namespace plendra::cli
