#include "exchange/exchange_commands.h"

#include "exchange/contact_vcard.h"
#include "exchange/icalendar.h"
#include "exchange/local_zone.h"
#include "storage/atomic_write.h"
#include "storage/line_file.h"
#include "widgets/busy_cursor.h"
#include "widgets/command_progress.h"
#include "widgets/database_changes.h"
#include "widgets/main_context.h"
#include "widgets/path_conversion.h"
#include "widgets/report_rows.h"
#include "widgets/tick_control.h"

#include <QDateTime>

#include <functional>
#include <optional>
#include <string>

namespace plendra {
namespace {

// The identities beside the user's database, in its form.
RecordIdentities IdentitiesOf(const MainContext& main) {
    return RecordIdentities::Read(IdentitiesPath(main.DatabaseFile()), main.DatabaseFileKey());
}

const QString kICalendarFilter = QStringLiteral("iCalendar (*.ics)");
const QString kVCardFilter = QStringLiteral("vCard (*.vcf)");

UtcStamp StampOf(const QDateTime& now) {
    const QDateTime utc = now.toUTC();
    return {utc.date().year(), utc.date().month(),  utc.date().day(),
            utc.time().hour(), utc.time().minute(), utc.time().second()};
}

// The file chosen to write; the dialog adds the suffix to a name typed without one.
std::optional<QString> TargetFile(MainContext& main, TickControl& tick, const QString& caption,
                                  const QString& filter, const QString& suffix) {
    const PausedTick paused(tick);
    return main.Services().dialogs.SaveFile(main.MainWindow(), caption, filter, suffix);
}

// An export's file, what its message says beyond where it was written, and the identities
// it gave the records, kept once the file is written.
struct MadeFile {
    std::string bytes;
    QString remark;
    RecordIdentities identities;
};

// The file is made in memory and written in one piece, so that there is no part of it to keep
// or to stop at: the busy cursor shows while it is made and written.
void Export(MainContext& main, TickControl& tick, const QString& caption, const QString& filter,
            const QString& suffix, const std::function<Result<MadeFile>()>& make,
            const QString& done) {
    const Result<MadeFile> made = [&] {
        const BusyCursor busy;
        return make();
    }();
    if (!made) {
        ShowError(main, made.Error());
        return;
    }
    const std::optional<QString> file = TargetFile(main, tick, caption, filter, suffix);
    if (!file) {
        return;
    }
    const Result<void> written = [&] {
        const BusyCursor busy;
        return WriteFileAtomically(FileSystemPath(*file), made->bytes, {.links = LinkTrust::Own});
    }();
    if (!written) {
        ShowError(main, written.Error());
        return;
    }
    // Only identities are lost when they cannot be written: the next export mints others.
    (void)made->identities.Write(IdentitiesPath(main.DatabaseFile()), main.Database(),
                                 main.DatabaseFileKey());
    main.Services().messages.Inform(main.MainWindow(), done.arg(*file) + made->remark);
}

// Reads the chosen file and runs import on the database text as one change, with the progress
// of its records, then refills the lists of the kinds it adds to; the message of what was
// added, or none when nothing was imported. When the
// user stops the import, the records added before are kept, saved as that one change, and the
// message counts them.
void Import(MainContext& main, DatabaseChanges& changes, TickControl& tick, const QString& caption,
            const QString& filter, const std::vector<RecordKind>& kinds,
            const std::function<Result<QString>(DatabaseText&, const std::string&,
                                                const std::string&, const std::filesystem::path&,
                                                const RecordProgress&)>& import) {
    std::optional<QString> file;
    {
        const PausedTick paused(tick);
        file = main.Services().dialogs.OpenFile(main.MainWindow(), caption, filter);
    }
    if (!file) {
        return;
    }
    const Result<std::string> bytes = ReadFileBytes(FileSystemPath(*file));
    if (!bytes) {
        ShowError(main, bytes.Error());
        return;
    }
    const std::filesystem::path counterBase =
        FileSystemPath(main.Services().paths.CurrentDirectory());
    // The messages of the import name the file as the user chose it.
    const std::string fileName = file->toStdString();
    QString report;
    CommandProgress progress(main.Services(), tick, main.MainWindow(),
                             QStringLiteral("Импорт записей..."));
    const bool changed = changes.ChangeDatabase([&](DatabaseText& text) -> Result<void> {
        Result<QString> imported = import(text, *bytes, fileName, counterBase, progress.Steps());
        if (!imported) {
            return imported.Error();
        }
        report = *imported;
        return {};
    });
    if (!changed) {
        return;
    }
    changes.RefreshLists(kinds);
    main.Services().messages.Inform(main.MainWindow(), report);
}

}  // namespace

void ExportToICalendar(MainContext& main, TickControl& tick) {
    Export(
        main, tick, QStringLiteral("Экспорт в iCalendar (*.ics)"), kICalendarFilter,
        QStringLiteral("ics"),
        [&main]() -> Result<MadeFile> {
            RecordIdentities identities = IdentitiesOf(main);
            Result<ICalendarExport> exported = ExportICalendar(
                main.Database(), StampOf(main.Services().clock.Now()), LocalZoneName(), identities);
            if (!exported) {
                return exported.Error();
            }
            QString remark;
            if (exported->correctedDates > 0) {
                remark = QStringLiteral(
                             "\nДат, которых нет в календаре, записано последним днем "
                             "месяца: %1.")
                             .arg(exported->correctedDates);
            }
            return MadeFile{std::move(exported->file), remark, std::move(identities)};
        },
        QStringLiteral("Календарь и задачи экспортированы в файл %1"));
}

void ExportToVCard(MainContext& main, TickControl& tick) {
    Export(
        main, tick, QStringLiteral("Экспорт в vCard (*.vcf)"), kVCardFilter, QStringLiteral("vcf"),
        [&main]() -> Result<MadeFile> {
            RecordIdentities identities = IdentitiesOf(main);
            std::string bytes = ExportVCards(main.Database(), identities);
            return MadeFile{std::move(bytes), {}, std::move(identities)};
        },
        QStringLiteral("Контакты экспортированы в файл %1"));
}

void ImportFromICalendar(MainContext& main, DatabaseChanges& changes, TickControl& tick) {
    Import(main, changes, tick, QStringLiteral("Импорт из iCalendar (*.ics)"), kICalendarFilter,
           {RecordKind::Calendar, RecordKind::Task},
           [&main](DatabaseText& text, const std::string& bytes, const std::string& fileName,
                   const std::filesystem::path& counterBase,
                   const RecordProgress& progress) -> Result<QString> {
               const QDate today = main.Services().clock.Now().date();
               const Result<ICalendarImport> imported = ImportICalendar(
                   text, bytes, fileName, counterBase, {today.day(), today.month(), today.year()},
                   IdentitiesOf(main), progress);
               if (!imported) {
                   return imported.Error();
               }
               return QString::fromStdString(ICalendarImportText(*imported));
           });
}

void ImportFromVCard(MainContext& main, DatabaseChanges& changes, TickControl& tick) {
    // Groups the cards name are added to the groups list, which the contacts page shows.
    Import(main, changes, tick, QStringLiteral("Импорт из vCard (*.vcf)"), kVCardFilter,
           {RecordKind::Contact},
           [&main](DatabaseText& text, const std::string& bytes, const std::string& fileName,
                   const std::filesystem::path& counterBase,
                   const RecordProgress& progress) -> Result<QString> {
               const Result<VCardImport> imported =
                   ImportVCards(text, bytes, fileName, counterBase, IdentitiesOf(main), progress);
               if (!imported) {
                   return imported.Error();
               }
               return QString::fromStdString(VCardImportText(*imported));
           });
}

}  // namespace plendra
