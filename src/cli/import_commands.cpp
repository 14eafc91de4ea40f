#include "cli/cli_io.h"
#include "cli/commands.h"
#include "exchange/contact_vcard.h"
#include "exchange/icalendar.h"
#include "storage/line_file.h"
#include "storage/program_folder_lock.h"
#include "storage/record_identities.h"
#include "storage/saved_change.h"
#include "storage/user_database.h"

#include <filesystem>
#include <functional>
#include <iostream>

namespace plendra::cli {
namespace {

namespace fs = std::filesystem;

// What an import took, as the window's result box says it.
struct Taken {
    int records = 0;  // added and updated
    std::string report;
};

using Importer =
    std::function<Result<Taken>(DatabaseText&, std::string_view file, const std::string& fileName,
                                const fs::path& counterBase, RecordIdentities identities)>;

// "FILE IN": the window's import of IN into the user database file FILE, new records numbered
// from the counter of FILE's program folder (the parent of the db/ that holds it), saved
// atomically with its backup and the identities, while no other program has that folder.
int RunImport(const std::vector<std::string>& args, std::string_view usage,
              const Importer& import) {
    if (args.size() != 2) {
        return PrintUsage(usage);
    }
    const fs::path file = fs::absolute(args[0]);
    const std::unique_ptr<ProgramFolderLock> lock =
        HoldProgramFolderOf(file, args[0], "импорт возможен");
    if (!lock) {
        return kExitUsage;
    }
    const fs::path programFolder = file.parent_path().parent_path();
    std::optional<ReadDatabase> database = ReadDatabaseFile(args[0]);
    if (!database) {
        return kExitUsage;
    }
    if (!database->complete) {
        // Saving what was read would cut the file.
        std::cerr << "Файл " << args[0] << " прочитан не полностью: импорт в него не выполнен.\n";
        return kExitUsage;
    }
    const std::optional<std::string> bytes = ReadInput(args[1]);
    if (!bytes) {
        return kExitUsage;
    }
    const RecordIdentities identities =
        RecordIdentities::Read(IdentitiesPath(file), database->key.get());
    std::optional<Taken> taken;
    bool saveFailed = false;
    const DatabaseSaver save = [&](const DatabaseText& text) {
        // In the file's own form, encrypted with the key it was read with.
        Result<void> saved = SaveDatabaseFile(text, file, database->key.get());
        saveFailed = !saved;
        return saved;
    };
    const Result<void> changed = ChangeAndSave(database->text, save, [&](DatabaseText& text) {
        Result<Taken> result = import(text, *bytes, args[1], programFolder, identities);
        if (!result) {
            return Result<void>(result.Error());
        }
        taken = std::move(*result);
        // Nothing taken: the file stays as it was.
        if (taken->records == 0) {
            return Result<void>(Refusal("Из файла " + args[1] + " ничего не импортировано."));
        }
        return Result<void>();
    });
    if (!changed) {
        if (taken) {
            std::cout << taken->report << "\n";
        }
        std::cerr << changed.Error().message << "\n";
        // Not saved, or nothing in the file could be imported.
        return saveFailed ? kExitUsage : kExitProblems;
    }
    std::cout << taken->report << "\n";
    return kExitDone;
}

}  // namespace

// The events and to-dos of an iCalendar file into a user database file.
int RunImportIcs(const std::vector<std::string>& args) {
    return RunImport(
        args, "import-ics ФАЙЛ ВХОД.ics",
        [](DatabaseText& text, std::string_view file, const std::string& fileName,
           const fs::path& counterBase, RecordIdentities identities) -> Result<Taken> {
            const Result<ICalendarImport> imported =
                ImportICalendar(text, file, fileName, counterBase, Today(), std::move(identities));
            if (!imported) {
                return imported.Error();
            }
            return Taken{imported->entries + imported->tasks, ICalendarImportText(*imported)};
        });
}

// The cards of a vCard file into a user database file.
int RunImportVcf(const std::vector<std::string>& args) {
    return RunImport(args, "import-vcf ФАЙЛ ВХОД.vcf",
                     [](DatabaseText& text, std::string_view file, const std::string& fileName,
                        const fs::path& counterBase, RecordIdentities identities) -> Result<Taken> {
                         const Result<VCardImport> imported =
                             ImportVCards(text, file, fileName, counterBase, std::move(identities));
                         if (!imported) {
                             return imported.Error();
                         }
                         return Taken{imported->contacts, VCardImportText(*imported)};
                     });
}

}  // namespace plendra::cli
