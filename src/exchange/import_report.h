#pragma once

#include <string>
#include <vector>

namespace plendra {

// A record of an imported file that was not taken: which one ("запись календаря 3", counted
// by kind in the file's order) and why, in UTF-8.
struct PassedOver {
    std::string record;
    std::string reason;
};

// What an import did beyond the records it added.
struct ImportTally {
    // Records the database had already (by their UID) and that the file's version replaced.
    int updated = 0;
    // Records taken with a value near the file's: a recurrence the repeat codes cannot hold, a
    // moved instance of a series, a to-do without a due date.
    int approximated = 0;
    std::vector<PassedOver> passedOver;
};

// The result text of an import (UTF-8): what it took ("Импортировано контактов: 3"), how
// many of those were added and updated, then how many were approximated and passed over, and
// every record passed over with its reason, one a line.
std::string ImportReportText(const std::string& what, int added, const ImportTally& outcome);

}  // namespace plendra
