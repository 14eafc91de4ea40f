// Kills saves at random moments and checks what a kill leaves: every file the program replaces
// holds a complete generation, old or new, the backup of the user database too, and start-up
// removes the temporary files the killed run left.
//
//   crash_kill_saves FOLDER_WITH_TEMPLATE [KILLS]
//
// KILLS (default: PLENDRA_CRASH_KILLS from the environment, else 40) kills of each kind of
// save: the user database (10,000 records), the record counter, the user list, an alarm file.

#include "alarms/alarm_file.h"
#include "storage/accounts.h"
#include "storage/atomic_write.h"
#include "storage/database_file.h"
#include "storage/line_file.h"
#include "storage/password.h"
#include "storage/program_folder.h"
#include "storage/record_counter.h"
#include "storage/user_database.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using plendra::DatabaseText;
using plendra::Lines;

constexpr std::size_t kRecords = 10000;
constexpr int kFastIterations = 10;
constexpr std::string_view kUser = "anna";
constexpr std::string_view kPassword = "pw";
constexpr std::size_t kGenerationLine = 1;

[[noreturn]] void Fail(const std::string& what) {
    std::cerr << "FAIL: " << what << "\n";
    std::exit(1);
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

// The generation a database file holds when it holds a complete one.
std::optional<long long> CompleteGeneration(const fs::path& file, const std::string& verifier) {
    const plendra::Result<std::string> bytes = plendra::ReadFileBytes(file);
    if (!bytes) {
        return std::nullopt;
    }
    const plendra::DecodedFile decoded = plendra::DecodeDatabaseFile(*bytes);
    const Lines lines = plendra::SplitLines(decoded.bytes);
    const std::optional<long long> g = GenerationOf(lines);
    if (!decoded.ok || !g || lines != Generation(*g, verifier)) {
        return std::nullopt;
    }
    return g;
}

std::vector<std::string> Leftovers(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (plendra::IsTemporaryName(entry.path().filename().string())) {
            names.push_back(entry.path().filename().string());
        }
    }
    return names;
}

// One kind of save: the loop a child runs until it is killed, and the check after each kill.
struct Saves {
    std::string name;
    std::function<void()> run;    // never returns while the saves succeed
    std::function<void()> check;  // after a kill; Fail()s on a broken state
};

// Forks a child that runs saves.run, kills it after delay and checks what it left.
void KillOnce(const Saves& saves, std::chrono::microseconds delay, const fs::path& folder) {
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
    // Start-up of the next run: no temporary file may stay.
    plendra::TidyProgramFolders(folder, folder);
    for (const fs::path& written : {folder / "db", folder / "alarms"}) {
        if (!Leftovers(written).empty()) {
            Fail(saves.name + ": start-up left " + Leftovers(written).front());
        }
    }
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
    const fs::path templateFile = fs::path(argv[1]) / "db" / "default.tdb";
    const fs::path folder =
        fs::temp_directory_path() / ("plendra-crash-" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder / "db");
    fs::create_directories(folder / "alarms");
    fs::copy_file(templateFile, folder / "db" / "default.tdb");

    const std::string verifier = plendra::MakePasswordVerifier(kPassword, kFastIterations);
    const fs::path database = plendra::UserDatabasePath(folder, kUser);
    const fs::path backup = plendra::UserBackupPath(folder, kUser);
    if (!plendra::SaveDatabase(DatabaseText(Generation(0, verifier)), kUser, folder)) {
        Fail("first save");
    }
    long long lastGeneration = 0;
    long long lastNumber = 0;
    std::size_t lastListed = 0;
    std::size_t leftoversSeen = 0;
    plendra::WriteLineFile(folder / "db" / "counter.tpc", {"0"});

    const Saves databaseSaves{
        "database",
        [&] {
            // A fresh run goes on from what the file holds, as after a login.
            DatabaseText text;
            if (plendra::LoadDatabase(text, kUser, kPassword, folder, kFastIterations).outcome !=
                plendra::LoadOutcome::Loaded) {
                return;
            }
            for (long long g = *GenerationOf(text.Lines().Copy()) + 1;; ++g) {
                if (!plendra::SaveDatabase(DatabaseText(Generation(g, verifier)), kUser, folder)) {
                    return;
                }
            }
        },
        [&] {
            const std::optional<long long> now = CompleteGeneration(database, verifier);
            if (!now || *now < lastGeneration) {
                Fail("database: the file holds no complete generation at or after " +
                     std::to_string(lastGeneration));
            }
            // Generation 0 was the first save, which had nothing earlier to keep.
            const bool nothingKept = *now == 0 && !fs::exists(backup);
            const std::optional<long long> kept = CompleteGeneration(backup, verifier);
            if (!nothingKept && (!kept || *kept > *now || *kept < *now - 1)) {
                Fail("database: the backup holds no complete generation before " +
                     std::to_string(*now));
            }
            lastGeneration = *now;
            leftoversSeen += Leftovers(folder / "db").size();
        }};

    const Saves counterSaves{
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
            leftoversSeen += Leftovers(folder / "db").size();
        }};

    const auto userName = [](std::size_t k) { return "u" + std::to_string(k); };
    const Saves userListSaves{
        "user list",
        [&] {
            // An unlisted database file of the next name is an interrupted creation, which
            // the same name and password complete.
            const plendra::Result<Lines> users = plendra::ReadUserList(folder);
            for (std::size_t k = users ? users->size() + 1 : 1;; ++k) {
                if (!plendra::CreateUser(userName(k), kPassword, folder, folder, kFastIterations)) {
                    return;
                }
            }
        },
        [&] {
            const plendra::Result<Lines> users = plendra::ReadUserList(folder);
            if (!users || users->size() < lastListed) {
                Fail("user list: unreadable or shorter than " + std::to_string(lastListed));
            }
            for (std::size_t k = 1; k <= users->size(); ++k) {
                DatabaseText text;
                if ((*users)[k - 1] != userName(k) ||
                    plendra::LoadDatabase(text, userName(k), kPassword, folder, kFastIterations)
                            .outcome != plendra::LoadOutcome::Loaded) {
                    Fail("user list: line " + std::to_string(k) + " \"" + (*users)[k - 1] +
                         "\" is no whole name of a user with a whole database");
                }
            }
            lastListed = users->size();
            leftoversSeen += Leftovers(folder / "db").size();
        }};

    // Alarm generation g: the time g % 24 : g % 60 and the comment "g"; written by setting the
    // alarm, with every third generation snoozed right after (which moves the time on and
    // keeps the comment), so both writers of the file are killed.
    const auto alarmOf = [](long long g) {
        // Setting stores a typed "0" as "00".
        const auto typed = [](long long value) {
            return value == 0 ? std::string("00") : std::to_string(value);
        };
        return std::pair(typed(g % 24), typed(g % 60));
    };
    long long lastAlarm = -1;
    const Saves alarmSaves{
        "alarm file",
        [&] {
            // A missing file reads as switched off, whose comment is "0".
            for (long long g = std::stoll(plendra::ReadAlarm(folder, 1).comment) + 1;; ++g) {
                const auto [hour, minute] = alarmOf(g);
                if (!plendra::SetAlarm(folder, 1, hour, minute, std::to_string(g))) {
                    return;
                }
                if (g % 3 == 0 && !plendra::SnoozeAlarm(folder, 1)) {
                    return;
                }
            }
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
            const auto [hour, minute] = alarmOf(g);
            const bool set = (*lines)[0] == hour && (*lines)[1] == minute;
            // A snoozed generation is five minutes later (the hours wrap at 24).
            const long long h = std::stoll(hour);
            const long long m = std::stoll(minute);
            const bool snoozed = g % 3 == 0 &&
                                 (*lines)[0] == std::to_string(m + 5 >= 60 ? (h + 1) % 24 : h) &&
                                 (*lines)[1] == std::to_string(m + 5 >= 60 ? m + 5 - 60 : m + 5);
            if (g < lastAlarm || !(set || snoozed)) {
                Fail("alarm file: no whole generation at or after " + std::to_string(lastAlarm));
            }
            lastAlarm = g;
            leftoversSeen += Leftovers(folder / "alarms").size();
        }};

    std::mt19937 random(std::random_device{}());
    for (const Saves* saves : {&databaseSaves, &counterSaves, &userListSaves, &alarmSaves}) {
        // Kill moments spread over the start of the child and several saves.
        const auto started = std::chrono::steady_clock::now();
        if (saves == &databaseSaves) {
            plendra::SaveDatabase(DatabaseText(Generation(0, verifier)), "timing", folder);
        } else if (saves == &alarmSaves) {
            plendra::SetAlarm(folder, 2, "7", "30", "timing");
        } else {
            plendra::NextRecordNumber(folder);
        }
        const auto once = std::chrono::duration_cast<std::chrono::microseconds>(
            std::chrono::steady_clock::now() - started);
        fs::remove(plendra::UserDatabasePath(folder, "timing"));
        std::uniform_int_distribution<long long> moment(0, 8 * once.count() + 5000);
        for (int i = 0; i < kills; ++i) {
            KillOnce(*saves, std::chrono::microseconds(moment(random)), folder);
        }
        std::cout << saves->name << ": " << kills << " kills, every state whole\n";
    }
    std::cout << "database generation " << lastGeneration << ", counter " << lastNumber << ", "
              << lastListed << " users, alarm generation " << lastAlarm << "; " << leftoversSeen
              << " temporary files left by kills, all removed at start-up\n";
    if (lastGeneration == 0 || lastNumber == 0 || lastListed == 0 || lastAlarm <= 0) {
        Fail("the kills came before any save was done; nothing was tested");
    }
    fs::remove_all(folder);
    return 0;
}
