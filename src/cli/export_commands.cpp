#include "cli/cli_io.h"
#include "cli/commands.h"
#include "cli/encrypted_input.h"
#include "exchange/export_in_pieces.h"
#include "exchange/local_zone.h"
#include "storage/atomic_write.h"

#include <ctime>
#include <iostream>
#include <type_traits>

namespace plendra::cli {
namespace {

UtcStamp Now() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    return {utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec};
}

// How one reading of the file went: how it decoded, its lines, what the export met and the
// records that keep their identities.
struct ExportRun {
    DecodedFile decoded;
    std::size_t lines = 0;
    Result<void> exported;
    RecordsWithIdentities records;
};

// Decodes the file a piece at a time into exporter; std::nullopt after printing a message when
// it cannot be read.
template <typename Exporter>
std::optional<ExportRun> RunOver(const OpenedFile& input, Exporter& exporter,
                                 std::shared_ptr<const DatabaseKey>& key) {
    const std::optional<DecodedFile> decoded = DecodeDatabaseInPieces(
        input, [&exporter](std::string_view bytes) { exporter.Add(bytes); }, &key);
    if (!decoded) {
        return std::nullopt;
    }
    Result<void> exported;
    if constexpr (std::is_void_v<decltype(exporter.Finish())>) {
        exporter.Finish();
    } else {
        exported = exporter.Finish();
    }
    return ExportRun{*decoded, exporter.LineCount(), std::move(exported), exporter.Records()};
}

// Says what a run met before anything of it may stand: the warning of a file decoded in part
// (exported as far as it was read), and the exit code when nothing is to be written (the
// refusal of a file that holds no user database, the error of the export).
std::optional<int> Refusal(const std::string& file, const ExportRun& run) {
    if (!DecodedDatabaseUsable(file, run.decoded.ok, run.lines)) {
        return kExitUsage;
    }
    if (!run.exported) {
        std::cerr << run.exported.Error().message << "\n";
        return kExitProblems;
    }
    return std::nullopt;
}

// "FILE [-o OUT]": reads and decodes FILE a piece at a time and writes what the export makes of
// its text to OUT (or standard output) record by record, holding neither the file nor its
// text, then the identities it gave the records beside FILE. A file that decodes only in part
// is exported as far as it was read, with exit 1. makeExporter(identities, sink) makes the
// export writing to sink, or looking for its error only when the sink is empty; said(exporter)
// says what the export has to say once it is written.
template <typename MakeExporter, typename Said>
int RunExport(const std::vector<std::string>& args, std::string_view usage,
              const MakeExporter& makeExporter, const Said& said) {
    std::optional<std::string> output;
    if (args.size() == 3 && args[0] != "-o" && args[1] == "-o") {
        output = args[2];
    } else if (args.size() != 1 || args[0] == "-o") {
        return PrintUsage(usage);
    }
    const std::string& file = args[0];
    const std::optional<OpenedFile> input = OpenInput(file);
    if (!input) {
        return kExitUsage;
    }
    // The key of an encrypted file first: the identities beside it are read with it, and every
    // reading of the file uses it without deriving it again.
    std::shared_ptr<const DatabaseKey> key;
    if (!DatabaseFileKey(*input, key)) {
        return kExitUsage;
    }
    const std::filesystem::path identitiesFile = IdentitiesPath(file);
    RecordIdentities identities = RecordIdentities::Read(identitiesFile, key.get());
    std::optional<ExportRun> run;
    const auto exportInto = [&](const ByteSink& sink) {
        auto exporter = makeExporter(identities, sink);
        run = RunOver(*input, exporter, key);
        if (run && run->exported) {
            said(exporter);
        }
    };
    if (OutputIsReplaced(output)) {
        // A file that is replaced whole keeps its old content unless the export succeeds; it is
        // never written through a link planted by another account.
        bool writeFailed = false;
        const Result<void> written = WriteFileAtomicallyFrom(
            *output,
            [&](const std::function<bool(std::string_view)>& write) {
                exportInto([&](std::string_view bytes) {
                    writeFailed = writeFailed || !write(bytes);
                    return !writeFailed;
                });
                return run && run->exported && DecodedDatabaseHeld(run->decoded.ok, run->lines) &&
                       !writeFailed;
            },
            {.links = LinkTrust::Own});
        if (!run) {
            if (!written) {
                std::cerr << written.Error().message << "\n";
            }
            return kExitUsage;
        }
        if (const std::optional<int> refused = Refusal(file, *run)) {
            return *refused;
        }
        if (!written) {
            std::cerr << written.Error().message << "\n";
            return kExitUsage;
        }
    } else {
        // Standard output, a device or a pipe takes the bytes as they come: the file is read a
        // first time without writing, so that an export that fails writes nothing.
        auto trial = makeExporter(identities, ByteSink());
        run = RunOver(*input, trial, key);
        if (!run) {
            return kExitUsage;
        }
        if (const std::optional<int> refused = Refusal(file, *run)) {
            return *refused;
        }
        StreamOutput out(output);
        bool writeFailed = false;
        exportInto([&](std::string_view bytes) {
            writeFailed = writeFailed || !out.Write(bytes);
            return !writeFailed;
        });
        if (!run || writeFailed) {
            return kExitUsage;
        }
    }
    // Only identities are lost when they cannot be written: the next export mints others.
    (void)identities.Write(identitiesFile, run->records, key.get());
    return run->decoded.ok ? kExitDone : kExitProblems;
}

}  // namespace

// The calendar entries and tasks of a user database file as an iCalendar file.
int RunExportIcs(const std::vector<std::string>& args) {
    const UtcStamp stamp = Now();
    const std::string zone = LocalZoneName();
    return RunExport(
        args, "export-ics ФАЙЛ [-o ВЫХОД]",
        [&](RecordIdentities& identities, ByteSink sink) {
            return ICalendarExportInPieces(stamp, zone, identities, sink);
        },
        [](const ICalendarExportInPieces& exported) {
            if (exported.CorrectedDates() > 0) {
                std::cerr << "Дат, которых нет в календаре, записано последним днем месяца: "
                          << exported.CorrectedDates() << ".\n";
            }
        });
}

// The contacts of a user database file as a vCard 3.0 file.
int RunExportVcf(const std::vector<std::string>& args) {
    return RunExport(
        args, "export-vcf ФАЙЛ [-o ВЫХОД]",
        [](RecordIdentities& identities, ByteSink sink) {
            return VCardExportInPieces(identities, sink);
        },
        [](const VCardExportInPieces&) {});
}

}  // namespace plendra::cli
