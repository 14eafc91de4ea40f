/*
 * Appends to a single string in a fixed order, leaving out the approximated and passed-over parts
 * when they are empty.
 */
#include "exchange/import_report.h"

namespace plendra {

std::string ImportReportText(const std::string& what, int added, const ImportTally& outcome) {
    std::string text = what + "; добавлено " + std::to_string(added) + ", обновлено " +
                       std::to_string(outcome.updated) + ".";
    if (outcome.approximated > 0) {
        text += "\nПеренесено приближенно: " + std::to_string(outcome.approximated) + ".";
    }
    // The count is the list's own size, so two records give "Пропущено: 2." followed by their two
    // lines.
    if (!outcome.passedOver.empty()) {
        text += "\nПропущено: " + std::to_string(outcome.passedOver.size()) + ".";
        for (const PassedOver& record : outcome.passedOver) {
            text += "\n" + record.record + ": " + record.reason;
        }
    }
    return text;
}

}  // namespace plendra
