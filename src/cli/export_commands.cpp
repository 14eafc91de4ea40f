#include "cli/cli_io.h"
#include "cli/commands.h"
#include "exchange/contact_vcard.h"
#include "exchange/icalendar.h"
#include "exchange/local_zone.h"

#include <ctime>
#include <functional>
#include <iostream>

namespace plendra::cli {
namespace {

UtcStamp Now() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    return {utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec};
}

// "FILE [-o OUT]": reads and decodes FILE, writes what export makes of its text to OUT (or
// standard output), then the identities it gave the records beside FILE. A file that decodes
// only in part is exported as far as it was read, with exit 1.
int RunExport(
    const std::vector<std::string>& args, std::string_view usage,
    const std::function<Result<std::string>(const DatabaseText&, RecordIdentities&)>& exportText) {
    std::optional<std::string> output;
    if (args.size() == 3 && args[0] != "-o" && args[1] == "-o") {
        output = args[2];
    } else if (args.size() != 1 || args[0] == "-o") {
        return PrintUsage(usage);
    }
    const std::optional<ReadDatabase> database = ReadDatabaseFile(args[0]);
    if (!database) {
        return kExitUsage;
    }
    const std::filesystem::path identitiesFile = IdentitiesPath(args[0]);
    RecordIdentities identities = RecordIdentities::Read(identitiesFile);
    const Result<std::string> exported = exportText(database->text, identities);
    if (!exported) {
        std::cerr << exported.Error().message << "\n";
        return kExitProblems;
    }
    if (!WriteOutput(output, *exported)) {
        return kExitUsage;
    }
    // Only identities are lost when they cannot be written: the next export mints others.
    (void)identities.Write(identitiesFile, database->text);
    return database->complete ? kExitDone : kExitProblems;
}

}  // namespace

// The calendar entries and tasks of a user database file as an iCalendar file.
int RunExportIcs(const std::vector<std::string>& args) {
    return RunExport(
        args, "export-ics ФАЙЛ [-o ВЫХОД]",
        [](const DatabaseText& text, RecordIdentities& identities) -> Result<std::string> {
            Result<ICalendarExport> exported =
                ExportICalendar(text, Now(), LocalZoneName(), identities);
            if (!exported) {
                return exported.Error();
            }
            if (exported->correctedDates > 0) {
                std::cerr << "Дат, которых нет в календаре, записано последним днем "
                             "месяца: "
                          << exported->correctedDates << ".\n";
            }
            return std::move(exported->file);
        });
}

// The contacts of a user database file as a vCard 3.0 file.
int RunExportVcf(const std::vector<std::string>& args) {
    return RunExport(args, "export-vcf ФАЙЛ [-o ВЫХОД]",
                     [](const DatabaseText& text, RecordIdentities& identities) {
                         return Result<std::string>(ExportVCards(text, identities));
                     });
}

}  // namespace plendra::cli
