// Kills saves at random moments and checks what a kill leaves: every file the program replaces
// holds a complete generation, old or new, the backup of the user database too, and start-up
// removes the temporary files the killed run left in the program's folders.
//
//   crash_kill_saves FOLDER_WITH_TEMPLATE [KILLS]
//
// KILLS (default: PLENDRA_CRASH_KILLS from the environment, else 40) kills of each kind of
// save: the user database (10,000 records) with its backup, in the Base64 form and in the
// encrypted one, the record counter, the user list, an alarm file and all five switched off,
// the currency rates, the settings (the header lines of a database), the CSV import's contact
// files and list, the exports, and an import of an earlier release's contacts killed half-way.

#include "alarms/alarm_file.h"
#include "contacts/contact_export.h"
#include "contacts/contact_record.h"
#include "converter/currency.h"
#include "exchange/contact_vcard.h"
#include "exchange/icalendar.h"
#include "import/csv_import.h"
#include "import/legacy_contacts.h"
#include "import/legacy_files.h"
#include "records/record_export.h"
#include "storage/accounts.h"
#include "storage/atomic_write.h"
#include "storage/blocks.h"
#include "storage/cp1251_text.h"
#include "storage/database_file.h"
#include "storage/encrypted_database.h"
#include "storage/folder_tidying.h"
#include "storage/line_file.h"
#include "storage/password.h"
#include "storage/record_counter.h"
#include "storage/record_identities.h"
#include "storage/saved_change.h"
#include "storage/settings_lines.h"
#include "storage/user_database.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;
using plendra::DatabaseText;
using plendra::Lines;

constexpr std::size_t kRecords = 10000;
constexpr int kFastIterations = 10;
constexpr std::string_view kUser = "anna";
constexpr std::string_view kEncryptingUser = "vera";
constexpr std::string_view kPassword = "pw";
constexpr std::size_t kGenerationLine = 1;

[[noreturn]] void Fail(const std::string& what) {
    std::cerr << "FAIL: " << what << "\n";
    std::exit(1);
}

// The generation marker "gen<g>:" that every exported and imported file of generation g holds
// somewhere, so that the check can tell which generation a file claims to be.
std::string Marker(long long g) {
    return "gen" + std::to_string(g) + ":";
}

std::optional<long long> MarkedGeneration(std::string_view bytes) {
    for (std::size_t at = bytes.find("gen"); at != std::string_view::npos;
         at = bytes.find("gen", at + 1)) {
        long long g = 0;
        std::size_t i = at + 3;
        for (; i < bytes.size() && bytes[i] >= '0' && bytes[i] <= '9'; ++i) {
            g = g * 10 + (bytes[i] - '0');
        }
        if (i > at + 3 && i < bytes.size() && bytes[i] == ':') {
            return g;
        }
    }
    return std::nullopt;
}

// A save the test itself needs (a first state, a timing round).
template <typename R>
void Must(const R& done) {
    if (!done) {
        Fail(done.Error().message);
    }
}

std::string Cp1251(std::string_view utf8) {
    return plendra::Cp1251FromUtf8(utf8);
}

// The text of generation g: a header naming g, then 10,000 link records and g % 7 more, so
// that a text cut short or mixed from two generations never equals a whole one.
Lines Generation(long long g, const std::string& verifier) {
    Lines lines(DatabaseText::kHeaderLines, "0");
    lines[kGenerationLine] = "generation " + std::to_string(g);
    lines[DatabaseText::kVerifierLine] = verifier;
    for (const char* list : {"groups", "categories", "places"}) {
        lines.push_back(std::string("<") + list + ">");
        lines.push_back(std::string("</") + list + ">");
    }
    const std::size_t records = kRecords + std::size_t(g % 7);
    lines.reserve(lines.size() + records * 7);
    for (std::size_t n = 1; n <= records; ++n) {
        const std::string number = std::to_string(n);
        lines.insert(lines.end(),
                     {"<link>", number, "Ссылка " + number + " поколения " + std::to_string(g),
                      "http://", "example.org/" + number, "комментарий", "</link>"});
    }
    return lines;
}

std::optional<long long> GenerationOf(const Lines& lines) {
    if (lines.size() <= kGenerationLine || !lines[kGenerationLine].starts_with("generation ")) {
        return std::nullopt;
    }
    return std::stoll(lines[kGenerationLine].substr(11));
}

// The lines of a database file when it decodes completely (an encrypted one with the
// password's key).
std::optional<Lines> WholeDatabaseLines(const fs::path& file) {
    if (plendra::FileIsEncrypted(file)) {
        std::string text;
        const plendra::Result<plendra::EncryptedTextRead> read =
            plendra::ReadEncryptedText(file, kPassword, plendra::kLowestKeyCosts,
                                       [&text](std::string_view bytes) { text.append(bytes); });
        if (!read || read->opening != plendra::EncryptedOpening::Opened || !read->Complete()) {
            return std::nullopt;
        }
        return plendra::SplitLines(text);
    }
    const plendra::Result<std::string> bytes = plendra::ReadFileBytes(file);
    if (!bytes) {
        return std::nullopt;
    }
    const plendra::DecodedFile decoded = plendra::DecodeDatabaseFile(*bytes);
    if (!decoded.ok) {
        return std::nullopt;
    }
    return plendra::SplitLines(decoded.bytes);
}

// The generation a database file holds when it holds a complete one.
std::optional<long long> CompleteGeneration(const fs::path& file, const std::string& verifier) {
    const std::optional<Lines> lines = WholeDatabaseLines(file);
    if (!lines) {
        return std::nullopt;
    }
    const std::optional<long long> g = GenerationOf(*lines);
    if (!g || *lines != Generation(*g, verifier)) {
        return std::nullopt;
    }
    return g;
}

std::vector<std::string> Leftovers(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code missing;
    for (fs::directory_iterator entry(folder, missing), end; !missing && entry != end;
         entry.increment(missing)) {
        if (plendra::IsTemporaryName(entry->path().filename().string())) {
            names.push_back(entry->path().filename().string());
        }
    }
    return names;
}

// Generations along the order a run writes its files: the first files may already hold the
// new generation and the later ones the one before, never the other way round, never two
// apart, and never older than what the last check saw.
void CheckWriteOrder(const std::string& what, const std::vector<long long>& generations,
                     long long& lowest) {
    if (generations.empty()) {
        return;
    }
    const auto [least, most] = std::minmax_element(generations.begin(), generations.end());
    if (!std::is_sorted(generations.rbegin(), generations.rend()) || *most - *least > 1 ||
        *least < lowest) {
        std::string seen;
        for (const long long g : generations) {
            seen += " " + std::to_string(g);
        }
        Fail(what + ": the files hold no state one run of writes leaves:" + seen +
             " (earlier lowest " + std::to_string(lowest) + ")");
    }
    lowest = *least;
}

// Saves generation after generation from first on, until a save fails or the kill comes.
void SaveGenerationsFrom(long long first, const std::function<bool(long long)>& save) {
    for (long long g = first; save(g); ++g) {
    }
}

// One kind of save: the loop a child runs until it is killed, and the check after each kill.
struct Saves {
    std::string name;
    std::function<void()> run;    // never returns while the saves succeed
    std::function<void()> check;  // after a kill; Fail()s on a broken state
    // One round of the saves outside the checked files, timed to spread the kill moments.
    std::function<void()> once;
    // How many such rounds the kill moments spread over.
    double rounds = 8;
    // Before each child starts; may be empty.
    std::function<void()> prepare = {};
    // Once before the first kill: the files the checks expect; may be empty.
    std::function<void()> setUp = {};
};

// What every kind of save is killed in: the program folder whose files are checked, a second
// folder for the timing rounds, the template database, the verifier of the users' password,
// and the tally of the temporary files the kills left.
struct KillRun {
    int kills;
    fs::path folder;
    fs::path scratch;
    DatabaseText templateText;
    std::string verifier;
    std::mt19937 random{std::random_device{}()};
    std::size_t leftoversSeen = 0;
    std::size_t chosenLeftovers = 0;
};

// Forks a child that runs saves.run, kills it after delay and checks what it left; then runs
// the start-up clean-up, which must leave no temporary file in the program's folders.
void KillOnce(KillRun& run, const Saves& saves, std::chrono::microseconds delay) {
    const fs::path& folder = run.folder;
    if (saves.prepare) {
        saves.prepare();
    }
    const pid_t child = ::fork();
    if (child < 0) {
        Fail("fork");
    }
    if (child == 0) {
        saves.run();
        std::_Exit(3);  // a save failed
    }
    std::this_thread::sleep_for(delay);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFSIGNALED(status) || WTERMSIG(status) != SIGKILL) {
        Fail(saves.name + ": the saving child stopped by itself (a save failed)");
    }
    saves.check();
    const std::vector<fs::path> written = {folder,
                                           folder / "db",
                                           folder / "alarms",
                                           folder / "contacts",
                                           folder / "export" / "notes",
                                           folder / "export" / "links",
                                           folder / "export" / "contacts"};
    for (const fs::path& place : written) {
        run.leftoversSeen += Leftovers(place).size();
    }
    // A folder the user chose for an export is no folder of the program: what a kill leaves
    // there stays (counted, then removed here so that later kills count their own).
    run.chosenLeftovers += plendra::RemoveLeftoverTemporaries(folder / "chosen");
    plendra::TidyProgramFolders(folder, folder);
    for (const fs::path& place : written) {
        if (!Leftovers(place).empty()) {
            Fail(saves.name + ": start-up left " + (place / Leftovers(place).front()).string());
        }
    }
}

// Sets saves up and kills them run.kills times at moments spread over the start of the child
// and several saves.
void KillRepeatedly(KillRun& run, const Saves& saves) {
    if (saves.setUp) {
        saves.setUp();
    }
    // The quickest of three rounds: one slowed down by other work on the machine would spread
    // the kills thin.
    std::chrono::microseconds once = std::chrono::microseconds::max();
    for (int round = 0; round < 3; ++round) {
        const auto started = std::chrono::steady_clock::now();
        saves.once();
        once = std::min(once, std::chrono::duration_cast<std::chrono::microseconds>(
                                  std::chrono::steady_clock::now() - started));
    }
    std::uniform_int_distribution<long long> moment(
        0, (long long)(saves.rounds * double(once.count())) + 5000);
    const auto killsStarted = std::chrono::steady_clock::now();
    for (int i = 0; i < run.kills; ++i) {
        KillOnce(run, saves, std::chrono::microseconds(moment(run.random)));
    }
    std::cout << saves.name << ": " << run.kills << " kills, every state whole ("
              << std::chrono::duration_cast<std::chrono::milliseconds>(
                     std::chrono::steady_clock::now() - killsStarted)
                     .count()
              << " ms)\n";
}

// After the kills of one kind of save: the state its saves reached, which must be past the
// first, or every kill came before a save was done and the kind went untested.
void ReportReached(const Saves& saves, bool reached, const std::string& state) {
    if (!reached) {
        Fail(saves.name + ": the kills came before a save was done; it was not tested");
    }
    std::cout << saves.name << ": reached " << state << "\n";
}

// The template database (a plain text), the base of the smaller texts below.
DatabaseText TemplateText(const fs::path& templateFile) {
    const plendra::Result<Lines> lines = plendra::ReadLineFile(templateFile);
    if (!lines || lines->size() < DatabaseText::kHeaderLines) {
        Fail("the template database " + templateFile.string() + " cannot be read");
    }
    return DatabaseText(*lines);
}

// What the exports write at generation g: notes, links, contacts and tasks whose texts carry
// the generation marker.
constexpr int kExportedNotes = 8;
constexpr int kExportedLinks = 8;
constexpr int kExportedContacts = 20;
constexpr int kExportedTasks = 5;

DatabaseText ExportedText(const DatabaseText& base, long long g) {
    DatabaseText text = base;
    plendra::RecordNumber number = 1;
    const std::string marker = Marker(g);
    for (int k = 1; k <= kExportedNotes; ++k) {
        plendra::AppendRecord(text, plendra::RecordKind::Note, number++,
                              {"2", Cp1251("Заметка " + std::to_string(k)), marker + " x",
                               std::string(std::size_t(500 * k), 'x')});
    }
    for (int k = 1; k <= kExportedLinks; ++k) {
        plendra::AppendRecord(text, plendra::RecordKind::Link, number++,
                              {Cp1251("Ссылка " + std::to_string(k)), "http://",
                               "example.org/" + marker + std::to_string(k), ""});
    }
    for (int k = 1; k <= kExportedContacts; ++k) {
        Lines fields{"6"};
        for (std::size_t offset = plendra::contact::kFirstField;
             offset <= plendra::contact::kLastField; ++offset) {
            fields.push_back(offset == plendra::contact::kGroup ? ""
                                                                : marker + std::to_string(offset));
        }
        fields[1] = Cp1251("Фамилия" + std::to_string(k));
        plendra::AppendRecord(text, plendra::RecordKind::Contact, number++, fields);
    }
    for (int k = 1; k <= kExportedTasks; ++k) {
        plendra::AppendRecord(
            text, plendra::RecordKind::Task, number++,
            {"1", marker + Cp1251(" задача ") + std::to_string(k), "1", "2", "2030", "0"});
    }
    return text;
}

const plendra::UtcStamp kStamp{2026, 12, 21, 12, 0, 0};

// UIDs made from the record numbers, so that every export of the same text has the same bytes.
plendra::RecordIdentities FixedIdentities(const DatabaseText& text) {
    plendra::RecordIdentities identities;
    for (const plendra::RecordKind kind :
         {plendra::RecordKind::Contact, plendra::RecordKind::Calendar, plendra::RecordKind::Task}) {
        plendra::ForEachRecord(text, kind, [&](std::size_t tagLine) {
            const plendra::RecordNumber number = *plendra::RecordNumberAt(text, tagLine);
            identities.Set(kind, number, "kill-test-" + std::to_string(number));
        });
    }
    return identities;
}

// The exported files in the order one export run writes them, with their bytes at g.
std::vector<std::pair<fs::path, std::string>> ExportedFiles(const DatabaseText& base,
                                                            const fs::path& folder, long long g) {
    const DatabaseText text = ExportedText(base, g);
    std::vector<std::pair<fs::path, std::string>> files;
    const std::string marker = Marker(g);
    for (int k = 1; k <= kExportedNotes; ++k) {
        files.emplace_back(
            plendra::NotesExportFolder(folder) /
                plendra::PathFromCp1251(Cp1251("Заметка " + std::to_string(k)) + ".txt"),
            plendra::JoinLines({marker + " x", std::string(std::size_t(500 * k), 'x')}));
    }
    for (int k = 1; k <= kExportedLinks; ++k) {
        files.emplace_back(
            plendra::LinksExportFolder(folder) /
                plendra::PathFromCp1251(Cp1251("Ссылка " + std::to_string(k)) + ".url"),
            plendra::ShortcutFileBytes("http://example.org/" + marker + std::to_string(k)));
    }
    files.emplace_back(plendra::ContactsCsvPath(folder), *plendra::ContactsCsvBytes(text));
    plendra::RecordIdentities identities = FixedIdentities(text);
    files.emplace_back(folder / "chosen" / "all.vcf", plendra::ExportVCards(text, identities));
    files.emplace_back(folder / "chosen" / "all.ics",
                       plendra::ExportICalendar(text, kStamp, "Europe/Moscow", identities)->file);
    return files;
}

// One export run as the menu commands do it: notes, links, the contacts' CSV, then vCard and
// iCalendar files the user chose.
bool ExportAll(const DatabaseText& text, const fs::path& folder) {
    plendra::RecordIdentities identities = FixedIdentities(text);
    const std::string vcf = plendra::ExportVCards(text, identities);
    const plendra::Result<plendra::ICalendarExport> ics =
        plendra::ExportICalendar(text, kStamp, "Europe/Moscow", identities);
    const auto whole = [](const plendra::Result<plendra::ExportReport>& exported) {
        return exported && exported->failures.empty();
    };
    return whole(plendra::ExportNotes(text, folder)) && whole(plendra::ExportLinks(text, folder)) &&
           plendra::ExportContactsCsv(text, folder) && ics &&
           plendra::WriteFileAtomically(folder / "chosen" / "all.vcf", vcf) &&
           plendra::WriteFileAtomically(folder / "chosen" / "all.ics", ics->file);
}

// The program folder with the template database, the scratch folder beside it, and the
// verifier every user's database of the run holds.
KillRun StartRun(const fs::path& templateFolder, int kills) {
    const fs::path templateFile = templateFolder / "db" / "default.tdb";
    const fs::path folder =
        fs::temp_directory_path() / ("plendra-crash-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder / "db");
    fs::create_directories(folder / "alarms");
    fs::create_directories(folder / "chosen");
    fs::copy_file(templateFile, folder / "db" / "default.tdb");
    const fs::path scratch = folder / "scratch";
    fs::create_directories(scratch / "db");
    fs::create_directories(scratch / "chosen");
    fs::copy_file(templateFile, scratch / "db" / "default.tdb");
    Must(plendra::WriteLineFile(scratch / "db" / "counter.tpc", {"0"}));
    return KillRun{.kills = kills,
                   .folder = folder,
                   .scratch = scratch,
                   .templateText = TemplateText(templateFile),
                   .verifier = plendra::MakePasswordVerifier(kPassword, kFastIterations)};
}

// Saves a database as a new user gets it for a user the user list does not name (the user
// list's own kills check that list).
Lines NewUserDatabase(const KillRun& run, std::string_view user) {
    Lines lines = run.templateText.Lines().Copy();
    lines[DatabaseText::kVerifierLine] = run.verifier;
    Must(plendra::SaveDatabase(DatabaseText(lines), user, run.folder));
    return lines;
}

// The saves of one user's database: of the Base64 form, or with key of the encrypted form,
// which the login of each fresh run finds and keeps.
void KillDatabaseSavesOf(KillRun& run, const std::string& name, std::string_view user,
                         const plendra::DatabaseKey* key) {
    const fs::path& folder = run.folder;
    const std::string& verifier = run.verifier;
    const fs::path database = plendra::UserDatabasePath(folder, user);
    const fs::path backup = plendra::UserBackupPath(folder, user);
    if (!plendra::SaveDatabase(DatabaseText(Generation(0, verifier)), user, folder, key)) {
        Fail(name + ": first save");
    }
    // A file of the other form than the saves write was written by none of them.
    const auto inForm = [key](const fs::path& file) {
        return plendra::FileIsEncrypted(file) == (key != nullptr);
    };
    long long lastGeneration = 0;
    const Saves saves{
        name,
        [&] {
            // A fresh run goes on from what the file holds, as after a login.
            DatabaseText text;
            const plendra::LoadReport login = plendra::LoadDatabase(
                text, user, kPassword, folder, kFastIterations, plendra::kLowestKeyCosts);
            if (login.outcome != plendra::LoadOutcome::Loaded ||
                (login.key != nullptr) != (key != nullptr)) {
                return;
            }
            SaveGenerationsFrom(*GenerationOf(text.Lines().Copy()) + 1, [&](long long g) {
                return plendra::SaveDatabase(DatabaseText(Generation(g, verifier)), user, folder,
                                             login.key.get())
                    .Ok();
            });
        },
        [&] {
            const std::optional<long long> now = CompleteGeneration(database, verifier);
            if (!now || *now < lastGeneration || !inForm(database)) {
                Fail(name + ": the file holds no complete generation at or after " +
                     std::to_string(lastGeneration));
            }
            // Generation 0 was the first save, which had nothing earlier to keep.
            const bool nothingKept = *now == 0 && !fs::exists(backup);
            const std::optional<long long> kept = CompleteGeneration(backup, verifier);
            if (!nothingKept && (!kept || *kept > *now || *kept < *now - 1 || !inForm(backup))) {
                Fail(name + ": the backup holds no complete generation before " +
                     std::to_string(*now));
            }
            lastGeneration = *now;
        },
        [&] {
            Must(plendra::SaveDatabase(DatabaseText(Generation(0, verifier)), "timing", run.scratch,
                                       key));
        }};
    KillRepeatedly(run, saves);
    ReportReached(saves, lastGeneration != 0, "generation " + std::to_string(lastGeneration));
}

void KillDatabaseSaves(KillRun& run) {
    KillDatabaseSavesOf(run, "database", kUser, nullptr);
}

void KillEncryptedDatabaseSaves(KillRun& run) {
    const plendra::Result<plendra::DatabaseKey> key =
        plendra::DatabaseKey::DeriveNew(kPassword, plendra::kLowestKeyCosts);
    if (!key) {
        Fail("encrypted database: no key");
    }
    KillDatabaseSavesOf(run, "encrypted database", kEncryptingUser, &*key);
}

void KillCounterSaves(KillRun& run) {
    const fs::path& folder = run.folder;
    Must(plendra::WriteLineFile(folder / "db" / "counter.tpc", {"0"}));
    long long lastNumber = 0;
    const Saves saves{
        "counter",
        [&] {
            while (plendra::NextRecordNumber(folder)) {
            }
        },
        [&] {
            const plendra::Result<Lines> lines = plendra::ReadLineFile(folder / "db/counter.tpc");
            if (!lines || lines->size() != 1 || std::stoll(lines->front()) < lastNumber) {
                Fail("counter: not one whole number at or after " + std::to_string(lastNumber));
            }
            lastNumber = std::stoll(lines->front());
        },
        [&] { Must(plendra::NextRecordNumber(run.scratch)); }};
    KillRepeatedly(run, saves);
    ReportReached(saves, lastNumber != 0, "number " + std::to_string(lastNumber));
}

std::string UserName(std::size_t k) {
    return "u" + std::to_string(k);
}

void KillUserListSaves(KillRun& run) {
    const fs::path& folder = run.folder;
    std::size_t lastListed = 0;
    const Saves saves{
        "user list",
        [&] {
            // An unlisted database file of the next name is an interrupted creation, which
            // the same name and password complete.
            const plendra::Result<Lines> users = plendra::ReadUserList(folder);
            for (std::size_t k = users ? users->size() + 1 : 1;; ++k) {
                if (!plendra::CreateUser(UserName(k), kPassword, folder, folder, kFastIterations)) {
                    return;
                }
            }
        },
        [&] {
            const plendra::Result<Lines> users = plendra::ReadUserList(folder);
            if (!users || users->size() < lastListed) {
                Fail("user list: unreadable or shorter than " + std::to_string(lastListed));
            }
            // A creation writes only the new user's database: the users listed at the last
            // check but the last one kept theirs.
            for (std::size_t k = 1; k <= users->size(); ++k) {
                DatabaseText text;
                if ((*users)[k - 1] != UserName(k) ||
                    (k + 1 >= lastListed &&
                     plendra::LoadDatabase(text, UserName(k), kPassword, folder, kFastIterations)
                             .outcome != plendra::LoadOutcome::Loaded)) {
                    Fail("user list: line " + std::to_string(k) + " \"" + (*users)[k - 1] +
                         "\" is no whole name of a user with a whole database");
                }
            }
            lastListed = users->size();
        },
        [&, timed = 0]() mutable {
            Must(plendra::CreateUser("timing" + std::to_string(++timed), kPassword, run.scratch,
                                     run.scratch, kFastIterations));
        }};
    KillRepeatedly(run, saves);
    ReportReached(saves, lastListed != 0, std::to_string(lastListed) + " users");
}

// Alarm generation g: the time g % 24 : g % 60 and the comment "g"; written by setting the
// alarm, with every third generation snoozed right after (which moves the time on and keeps
// the comment), so both writers of the file are killed.
std::pair<std::string, std::string> AlarmTimeOf(long long g) {
    // Setting stores a typed "0" as "00".
    const auto typed = [](long long value) {
        return value == 0 ? std::string("00") : std::to_string(value);
    };
    return std::pair(typed(g % 24), typed(g % 60));
}

// Whether lines are the file of alarm generation g as set, or as snoozed after.
bool IsAlarmGeneration(const Lines& lines, long long g) {
    const auto [hour, minute] = AlarmTimeOf(g);
    const bool set = lines[0] == hour && lines[1] == minute;
    // A snoozed generation is five minutes later (the hours wrap at 24).
    const long long h = std::stoll(hour);
    const long long m = std::stoll(minute);
    const bool snoozed = g % 3 == 0 && lines[0] == std::to_string(m + 5 >= 60 ? (h + 1) % 24 : h) &&
                         lines[1] == std::to_string(m + 5 >= 60 ? m + 5 - 60 : m + 5);
    return set || snoozed;
}

void KillAlarmSaves(KillRun& run) {
    const fs::path& folder = run.folder;
    long long lastAlarm = -1;
    const Saves saves{
        "alarm file",
        [&] {
            // A missing file reads as switched off, whose comment is "0".
            SaveGenerationsFrom(
                std::stoll(plendra::ReadAlarm(folder, 1).comment) + 1, [&](long long g) {
                    const auto [hour, minute] = AlarmTimeOf(g);
                    return plendra::SetAlarm(folder, 1, hour, minute, std::to_string(g)).Ok() &&
                           (g % 3 != 0 || plendra::SnoozeAlarm(folder, 1).Ok());
                });
        },
        [&] {
            const plendra::Result<Lines> lines =
                plendra::ReadLineFile(plendra::AlarmFilePath(folder, 1));
            if (!lines && lastAlarm < 0) {
                return;  // killed before the first alarm was written
            }
            if (!lines || lines->size() != 4 || (*lines)[3] != "1") {
                Fail("alarm file: not four whole lines of a set alarm");
            }
            const long long g = std::stoll((*lines)[2]);
            if (g < lastAlarm || !IsAlarmGeneration(*lines, g)) {
                Fail("alarm file: no whole generation at or after " + std::to_string(lastAlarm));
            }
            lastAlarm = g;
        },
        [&] { Must(plendra::SetAlarm(run.scratch, 2, "7", "30", "timing")); }};
    KillRepeatedly(run, saves);
    ReportReached(saves, lastAlarm > 0, "generation " + std::to_string(lastAlarm));
}

// All five clocks set to generation g, one after the other, then all switched off as the clock
// page's command does: each file is always a whole set alarm or a switched-off one.
void KillAllAlarmsSwitchOff(KillRun& run) {
    const fs::path& folder = run.folder;
    long long lowestAllAlarms = 0;
    long long newestAllAlarms = 0;
    long long switchOffs = 0;
    const Saves saves{
        .name = "all alarms switched off",
        .run =
            [&] {
                SaveGenerationsFrom(lowestAllAlarms + 1, [&](long long g) {
                    for (int clock = 2; clock <= plendra::kAlarmClocks; ++clock) {
                        const auto [hour, minute] = AlarmTimeOf(g);
                        if (!plendra::SetAlarm(folder, clock, hour, minute, std::to_string(g))) {
                            return false;
                        }
                    }
                    return plendra::SwitchOffAllAlarms(folder).Ok();
                });
            },
        .check =
            [&] {
                std::vector<long long> setGenerations;
                bool offSeen = false;
                for (int clock = 1; clock <= plendra::kAlarmClocks; ++clock) {
                    const plendra::Result<Lines> lines =
                        plendra::ReadLineFile(plendra::AlarmFilePath(folder, clock));
                    if (!lines || lines->size() != 4) {
                        Fail("alarm file " + std::to_string(clock) + ": not four whole lines");
                    }
                    if (*lines == Lines{"0", "0", "0", "0"}) {
                        offSeen = offSeen || clock > 1;
                        continue;
                    }
                    if (clock == 1) {
                        Fail("alarm file 1: switched off once, it is set again");
                    }
                    const long long g = std::stoll((*lines)[2]);
                    if ((*lines)[3] != "1" || !IsAlarmGeneration(*lines, g)) {
                        Fail("alarm file " + std::to_string(clock) + ": no whole set alarm");
                    }
                    setGenerations.push_back(g);
                }
                switchOffs += offSeen ? 1 : 0;
                CheckWriteOrder("all alarms", setGenerations, lowestAllAlarms);
                for (const long long g : setGenerations) {
                    newestAllAlarms = std::max(newestAllAlarms, g);
                }
            },
        .once = [&] { Must(plendra::SwitchOffAllAlarms(run.scratch)); },
        .rounds = 3,
        .setUp = [&] { Must(plendra::SwitchOffAllAlarms(folder)); }};
    KillRepeatedly(run, saves);
    ReportReached(saves, newestAllAlarms > 0,
                  "generation " + std::to_string(newestAllAlarms) + " (" +
                      std::to_string(switchOffs) + " seen switched off)");
}

// Rates generation g: rate k is g + k with a decimal comma, sign k names g.
plendra::RateTexts RatesOf(long long g) {
    plendra::RateTexts texts;
    for (std::size_t k = 0; k < plendra::kCurrencies; ++k) {
        texts.rates[k] = std::to_string(g + 1 + static_cast<long long>(k)) + ",5";
        texts.signs[k] = Marker(g) + std::to_string(k);
    }
    return texts;
}

void KillRatesSaves(KillRun& run) {
    const fs::path ratesFile = run.folder / std::string(plendra::kRatesFileName);
    long long lastRates = -1;
    const Saves saves{
        "currency rates",
        [&] {
            const plendra::LoadedRates loaded = plendra::LoadRatesFile(ratesFile, ",");
            const long long from =
                loaded.lines.size() < 2 ? 0 : MarkedGeneration(loaded.lines[1]).value_or(-1) + 1;
            SaveGenerationsFrom(from, [&](long long g) {
                return plendra::SaveRatesFile(ratesFile, RatesOf(g)).Ok();
            });
        },
        [&] {
            if (!fs::exists(ratesFile) && lastRates < 0) {
                return;
            }
            const plendra::LoadedRates loaded = plendra::LoadRatesFile(ratesFile, ",");
            const std::optional<long long> g =
                loaded.lines.size() < 2 ? std::nullopt : MarkedGeneration(loaded.lines[1]);
            Lines expected;
            if (g) {
                const plendra::RateTexts texts = RatesOf(*g);
                for (std::size_t k = 0; k < plendra::kCurrencies; ++k) {
                    expected.insert(expected.end(), {texts.rates[k], texts.signs[k]});
                }
            }
            if (!loaded.rates || !g || *g < lastRates || loaded.lines != expected) {
                Fail("currency rates: the file holds no whole generation at or after " +
                     std::to_string(lastRates));
            }
            lastRates = *g;
        },
        [&] { Must(plendra::SaveRatesFile(run.scratch / "converter.dat", RatesOf(0))); }};
    KillRepeatedly(run, saves);
    ReportReached(saves, lastRates > 0, "generation " + std::to_string(lastRates));
}

// Settings generation g: every number line of the settings window holds g, every check box is
// ticked for odd g; stored in a user's database text as a new user gets it (the template's
// header, its lists and no records).
class SettingsGenerations {
  public:
    explicit SettingsGenerations(Lines start) : start_(std::move(start)) {}

    plendra::SettingValues ValuesOf(long long g) const {
        plendra::Result<plendra::SettingValues> loaded =
            plendra::LoadSettingValues(DatabaseText(start_), plendra::BlankSettingValues());
        if (!loaded) {
            Fail("settings: the template's header does not load: " + loaded.Error().message);
        }
        plendra::SettingValues values = std::move(loaded).Value();
        for (const plendra::SettingLine& line : plendra::SettingLines()) {
            if (line.kind == plendra::SettingKind::Number) {
                values[line.line].text = std::to_string(100 + g);
            } else if (line.kind == plendra::SettingKind::Flag) {
                values[line.line].ticked = g % 2 == 1;
            }
        }
        return values;
    }

    Lines LinesOf(long long g) const {
        DatabaseText text(start_);
        if (!plendra::StoreSettingValues(text, ValuesOf(g))) {
            Fail("settings: generation " + std::to_string(g) + " cannot be stored");
        }
        return text.Lines().Copy();
    }

    // The generation of whole settings lines a database file holds: -1 for the file as
    // created, none when it holds no whole generation.
    std::optional<long long> InFile(const fs::path& file) const {
        const std::optional<Lines> lines = WholeDatabaseLines(file);
        if (!lines) {
            return std::nullopt;
        }
        if (*lines == start_) {
            return -1;
        }
        const long long g = std::stoll((*lines)[FirstNumberLine()]) - 100;
        if (g < 0 || *lines != LinesOf(g)) {
            return std::nullopt;
        }
        return g;
    }

  private:
    static std::size_t FirstNumberLine() {
        for (const plendra::SettingLine& line : plendra::SettingLines()) {
            if (line.kind == plendra::SettingKind::Number) {
                return line.line;
            }
        }
        Fail("settings: no number line");
    }

    Lines start_;
};

// Saved as the settings window saves, one change of the user's database text.
void KillSettingsSaves(KillRun& run) {
    constexpr std::string_view kSettingsUser = "sofia";
    const fs::path& folder = run.folder;
    const SettingsGenerations settings(NewUserDatabase(run, kSettingsUser));
    const fs::path database = plendra::UserDatabasePath(folder, kSettingsUser);
    long long lastSettings = -1;
    const Saves saves{
        "settings",
        [&] {
            DatabaseText text;
            if (plendra::LoadDatabase(text, kSettingsUser, kPassword, folder, kFastIterations)
                    .outcome != plendra::LoadOutcome::Loaded) {
                return;
            }
            const plendra::DatabaseSaver save = [&](const DatabaseText& saved) {
                return plendra::SaveDatabase(saved, kSettingsUser, folder);
            };
            SaveGenerationsFrom(settings.InFile(database).value_or(-1) + 1, [&](long long g) {
                const plendra::SettingValues values = settings.ValuesOf(g);
                return plendra::ChangeAndSave(
                           text, save,
                           [&](DatabaseText& changed) {
                               if (plendra::Result<void> stored =
                                       plendra::StoreSettingValues(changed, values);
                                   !stored) {
                                   return stored;
                               }
                               return plendra::CheckHeaderLooks(changed);
                           })
                    .Ok();
            });
        },
        [&] {
            const std::optional<long long> now = settings.InFile(database);
            if (!now || *now < lastSettings) {
                Fail("settings: the database holds no whole generation at or after " +
                     std::to_string(lastSettings));
            }
            const fs::path kept = plendra::UserBackupPath(folder, kSettingsUser);
            const std::optional<long long> before = settings.InFile(kept);
            if (fs::exists(kept) && (!before || *before > *now || *before < *now - 1)) {
                Fail("settings: the backup holds no whole generation before " +
                     std::to_string(*now));
            }
            lastSettings = *now;
        },
        [&] {
            DatabaseText text(settings.LinesOf(0));
            Must(plendra::SaveDatabase(text, "timing", run.scratch));
        }};
    KillRepeatedly(run, saves);
    ReportReached(saves, lastSettings > 0, "generation " + std::to_string(lastSettings));
}

// CSV import generation g: the same twelve people (their files replaced) and one new person
// "Новый<g>" (a file and a line of the list more).
constexpr int kCsvPeople = 12;

Lines CsvOf(long long g) {
    Lines csv;
    for (int k = 1; k <= kCsvPeople; ++k) {
        csv.push_back(Cp1251("Фамилия" + std::to_string(k) + ";Имя;" + Marker(g) + ";тел. " +
                             std::to_string(k)));
    }
    csv.push_back(Cp1251("Новый" + std::to_string(g) + ";Имя;" + Marker(g)));
    return csv;
}

// The generation of the contact file of a list entry, which must be whole; none when mayMiss
// and there is no file.
std::optional<long long> CsvContactGeneration(const fs::path& contactsFolder,
                                              const std::string& entry, bool mayMiss) {
    const fs::path file =
        plendra::LegacyRecordFile(contactsFolder, entry, plendra::kLegacyRecordExtension);
    if (mayMiss && !fs::exists(file)) {
        return std::nullopt;
    }
    const plendra::Result<Lines> lines = plendra::ReadLineFile(file);
    const std::optional<long long> g =
        lines && lines->size() > 2 ? MarkedGeneration((*lines)[2]) : std::nullopt;
    if (!g) {
        Fail("CSV import: " + file.string() + " is not whole");
    }
    const Lines csv = CsvOf(*g);
    const auto same = std::find_if(csv.begin(), csv.end(), [&](const std::string& l) {
        return plendra::CsvContactEntry(plendra::CsvContactLines(l)) == entry;
    });
    if (same == csv.end() || *lines != plendra::CsvContactLines(*same)) {
        Fail("CSV import: " + file.string() + " is not whole");
    }
    return g;
}

void KillCsvImport(KillRun& run) {
    const fs::path& folder = run.folder;
    const fs::path contactsFolder = plendra::LegacyContactsFolder(folder);
    const fs::path contactsList = contactsFolder / std::string(plendra::kLegacyListFile);
    long long csvLowest = 0;
    long long csvNewest = 0;
    const Saves saves{
        .name = "CSV import",
        .run =
            [&] {
                SaveGenerationsFrom(csvNewest + 1, [&](long long g) {
                    return plendra::ImportCsvContacts(folder, CsvOf(g)).Ok();
                });
            },
        .check =
            [&] {
                const plendra::Result<Lines> list = plendra::ReadLineFile(contactsList);
                if (!list) {
                    Fail("CSV import: the list cannot be read");
                }
                // The list: the twelve people, then Новый0, Новый1, ... with no gap.
                Lines expected;
                const long long newest = (long long)list->size() - kCsvPeople - 1;
                for (const std::string& line : CsvOf(0)) {
                    expected.push_back(plendra::CsvContactEntry(plendra::CsvContactLines(line)));
                }
                for (long long g = 1; g <= newest; ++g) {
                    expected.push_back(
                        plendra::CsvContactEntry(plendra::CsvContactLines(CsvOf(g).back())));
                }
                if (list->size() < std::size_t(kCsvPeople) + 1 || *list != expected ||
                    newest < csvNewest) {
                    Fail("CSV import: the list holds no whole generation");
                }
                // Every listed file whole; the twelve people in write order; the file of the
                // next new person, written before its line of the list, whole when it is there.
                std::vector<long long> generations;
                for (int k = 0; k < kCsvPeople; ++k) {
                    generations.push_back(
                        *CsvContactGeneration(contactsFolder, (*list)[std::size_t(k)], false));
                }
                for (std::size_t k = kCsvPeople; k < list->size(); ++k) {
                    CsvContactGeneration(contactsFolder, (*list)[k], false);
                }
                const std::optional<long long> next = CsvContactGeneration(
                    contactsFolder,
                    plendra::CsvContactEntry(plendra::CsvContactLines(CsvOf(newest + 1).back())),
                    true);
                if (next) {
                    generations.push_back(*next);
                }
                CheckWriteOrder("CSV import", generations, csvLowest);
                csvNewest = newest;
            },
        .once =
            [&] {
                fs::create_directories(plendra::LegacyContactsFolder(run.scratch));
                Must(plendra::WriteLineFile(plendra::LegacyContactsFolder(run.scratch) /
                                                std::string(plendra::kLegacyListFile),
                                            {}));
                Must(plendra::ImportCsvContacts(run.scratch, CsvOf(0)));
            },
        .rounds = 1.5,
        .setUp =
            [&] {
                // The contacts folder and its list as the program's folder brings them.
                fs::create_directories(contactsFolder);
                if (!plendra::WriteLineFile(contactsList, {}) ||
                    !plendra::ImportCsvContacts(folder, CsvOf(0))) {
                    Fail("CSV import: the first import");
                }
            }};
    KillRepeatedly(run, saves);
    ReportReached(saves, csvNewest > 0, "generation " + std::to_string(csvNewest));
}

// Exports of generation g, each command after the other.
void KillExports(KillRun& run) {
    const fs::path& folder = run.folder;
    const DatabaseText& base = run.templateText;
    long long exportLowest = 0;
    long long exportNewest = 0;
    const Saves saves{
        .name = "exports",
        .run =
            [&] {
                // The first files may hold the next generation already: this run writes it
                // again.
                SaveGenerationsFrom(exportLowest + 1, [&](long long g) {
                    return ExportAll(ExportedText(base, g), folder);
                });
            },
        .check =
            [&] {
                std::map<long long, std::vector<std::pair<fs::path, std::string>>> expected;
                std::vector<long long> generations;
                const std::vector<std::pair<fs::path, std::string>> files =
                    ExportedFiles(base, folder, 0);
                for (std::size_t k = 0; k < files.size(); ++k) {
                    const fs::path& file = files[k].first;
                    const plendra::Result<std::string> bytes = plendra::ReadFileBytes(file);
                    const std::optional<long long> g =
                        bytes ? MarkedGeneration(*bytes) : std::nullopt;
                    if (g && !expected.contains(*g)) {
                        expected[*g] = ExportedFiles(base, folder, *g);
                    }
                    if (!g || *bytes != expected[*g][k].second) {
                        Fail("exports: " + file.string() + " holds no whole export");
                    }
                    generations.push_back(*g);
                }
                CheckWriteOrder("exports", generations, exportLowest);
                exportNewest = std::max(exportNewest, generations.front());
            },
        .once = [&] { ExportAll(ExportedText(base, 0), run.scratch); },
        .rounds = 1.5,
        .setUp =
            [&] {
                if (!ExportAll(ExportedText(base, 0), folder)) {
                    Fail("exports: the first export");
                }
            }};
    KillRepeatedly(run, saves);
    ReportReached(saves, exportNewest > 0, "generation " + std::to_string(exportNewest));
}

// An import of an earlier release's contacts into a user's new database: the sixteen entries
// in list order, each one change of the text saved as the import window saves it.
class LegacyImport {
  public:
    static constexpr int kEntries = 16;

    // Writes the earlier release's contacts into folder/earlier.
    LegacyImport(const fs::path& folder, Lines start)
        : contacts_(plendra::LegacyContactsFolder(folder / "earlier")), start_(std::move(start)) {
        Lines csv;
        for (int k = 1; k <= kEntries; ++k) {
            csv.push_back(Cp1251("Старый" + std::to_string(k) + ";Имя;" + Marker(k) + ";" +
                                 std::string(std::size_t(40 * k), 'x')));
        }
        fs::create_directories(contacts_);
        if (!plendra::WriteLineFile(contacts_ / std::string(plendra::kLegacyListFile), {}) ||
            !plendra::ImportCsvContacts(folder / "earlier", csv)) {
            Fail("writing the earlier release's contacts");
        }
        entries_ = *plendra::ReadLegacyList(contacts_);
    }

    // The user's new database, as every import starts from it.
    const Lines& Start() const { return start_; }

    // Imports every entry into the user's database in base; false when a save fails.
    bool ImportAll(std::string_view user, const fs::path& base) const {
        DatabaseText text;
        if (plendra::LoadDatabase(text, user, kPassword, base, kFastIterations).outcome !=
            plendra::LoadOutcome::Loaded) {
            return false;
        }
        const plendra::DatabaseSaver save = [&](const DatabaseText& saved) {
            return plendra::SaveDatabase(saved, user, base);
        };
        for (const std::string& entry : entries_) {
            if (!plendra::ChangeAndSave(text, save, [&](DatabaseText& changed) {
                    return plendra::ImportLegacyContact(changed, entry, contacts_,
                                                        plendra::LegacyRelease::V2_1,
                                                        plendra::DuplicateMode::Skip, base);
                })) {
                return false;
            }
        }
        return true;
    }

    // The number of contacts a database file holds when it holds the first ones whole.
    std::optional<std::size_t> ContactsIn(const fs::path& file) const {
        const std::optional<Lines> lines = WholeDatabaseLines(file);
        if (!lines || lines->size() < start_.size() ||
            !std::equal(start_.begin(), start_.end(), lines->begin()) ||
            (lines->size() - start_.size()) % plendra::contact::kLines != 0) {
            return std::nullopt;
        }
        const std::size_t count = (lines->size() - start_.size()) / plendra::contact::kLines;
        for (std::size_t k = 0; k < count; ++k) {
            const auto block =
                lines->begin() + std::ptrdiff_t(start_.size() + k * plendra::contact::kLines);
            const plendra::Result<Lines> legacy = plendra::ReadLineFile(
                plendra::LegacyRecordFile(contacts_, entries_[k], plendra::kLegacyRecordExtension));
            // The legacy 2.1 layout: surname, name, then the fields in record order.
            const bool whole = block[plendra::contact::kTag] == "<contact>" &&
                               block[plendra::contact::kClosing] == "</contact>" &&
                               std::equal(legacy->begin(), legacy->begin() + 21,
                                          block + std::ptrdiff_t(plendra::contact::kFirstField));
            if (!whole) {
                return std::nullopt;
            }
        }
        return count;
    }

  private:
    fs::path contacts_;
    Lines start_;
    Lines entries_;
};

// The import killed half-way: the file must hold the first k contacts, whole, and its backup
// the first k - 1 or k.
void KillLegacyImport(KillRun& run) {
    constexpr std::string_view kImportUser = "vera";
    const fs::path& folder = run.folder;
    const LegacyImport import(folder, NewUserDatabase(run, kImportUser));
    std::size_t mostImported = 0;
    std::size_t importsCut = 0;
    const Saves saves{
        .name = "import of earlier contacts",
        .run =
            [&] {
                while (import.ImportAll(kImportUser, folder)) {
                }
            },
        .check =
            [&] {
                const std::optional<std::size_t> now =
                    import.ContactsIn(plendra::UserDatabasePath(folder, kImportUser));
                if (!now) {
                    Fail("import: the database holds no whole first contacts");
                }
                const fs::path kept = plendra::UserBackupPath(folder, kImportUser);
                const std::optional<std::size_t> before = import.ContactsIn(kept);
                // A kill between keeping the backup and writing the file leaves both the same.
                const bool backupWhole = *now == 0
                                             ? !fs::exists(kept) || before == 0
                                             : before && (*before + 1 == *now || *before == *now);
                if (!backupWhole) {
                    Fail("import: the backup holds no whole generation before " +
                         std::to_string(*now) + " contacts");
                }
                mostImported = std::max(mostImported, *now);
                importsCut += *now > 0 && *now < std::size_t(LegacyImport::kEntries) ? 1 : 0;
            },
        .once =
            [&] {
                fs::remove(plendra::UserDatabasePath(run.scratch, "timing"));
                Must(plendra::SaveDatabase(DatabaseText(import.Start()), "timing", run.scratch));
                import.ImportAll("timing", run.scratch);
            },
        .rounds = 2.5,
        .prepare =
            [&] {
                // A new import into the user's new database.
                fs::remove(plendra::UserBackupPath(folder, kImportUser));
                if (!plendra::SaveDatabase(DatabaseText(import.Start()), kImportUser, folder)) {
                    Fail("import: resetting the database");
                }
                fs::remove(plendra::UserBackupPath(folder, kImportUser));
            }};
    KillRepeatedly(run, saves);
    ReportReached(saves, importsCut != 0,
                  std::to_string(mostImported) + " contacts, cut half-way " +
                      std::to_string(importsCut) + " times");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::cerr << "Использование: crash_kill_saves FOLDER_WITH_TEMPLATE [KILLS]\n";
        return 2;
    }
    const char* fromEnvironment = std::getenv("PLENDRA_CRASH_KILLS");
    const int kills = argc == 3                    ? std::atoi(argv[2])
                      : fromEnvironment != nullptr ? std::atoi(fromEnvironment)
                                                   : 40;
    KillRun run = StartRun(argv[1], kills);
    for (const auto kill :
         {KillDatabaseSaves, KillEncryptedDatabaseSaves, KillCounterSaves, KillUserListSaves,
          KillAlarmSaves, KillAllAlarmsSwitchOff, KillRatesSaves, KillSettingsSaves, KillCsvImport,
          KillExports, KillLegacyImport}) {
        kill(run);
    }
    std::cout << run.leftoversSeen << " temporary files left by kills, all removed at start-up; "
              << run.chosenLeftovers
              << " left in the folder chosen for the vCard and iCalendar files\n";
    fs::remove_all(run.folder);
    return 0;
}
