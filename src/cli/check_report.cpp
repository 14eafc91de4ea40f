/*
 * Prints a check's findings to standard output and turns them into the exit code; RunCheck reports
 * a decoding stop first, then passes readWhole as false for the same file.
 */
#include "cli/check_report.h"

#include "cli/commands.h"

#include <iostream>

namespace plendra::cli {

void ReportDecodingStop(const std::string& file, std::size_t line, std::size_t column) {
    std::cout << file << ": декодирование прервано в строке " << line << " файла, столбец "
              << column << "; проверена прочитанная часть\n";
}

int ReportStructure(const std::string& file, const StructureReport& report, bool readWhole,
                    std::string_view form) {
    for (const StructureProblem& problem : report.problems) {
        std::cout << file << ": строка " << problem.line << ": " << problem.message << "\n";
    }
    // A text cut short in which no problem was found prints nothing here and still gives 1, so the
    // counts below belong only to a sound, whole text.
    if (!readWhole || !report.problems.empty()) {
        return kExitProblems;
    }
    const auto& counts = report.recordCounts;
    std::cout << file << ": в порядке";
    if (!form.empty()) {
        std::cout << " (" << form << ")";
    }
    std::cout << "; контактов " << counts[0] << ", заметок " << counts[1] << ", записей календаря "
              << counts[2] << ", ссылок " << counts[3] << ", задач " << counts[4] << "\n";
    return kExitDone;
}

}  // namespace plendra::cli
