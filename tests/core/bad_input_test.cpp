// Bad input met by the real readers and commands, one row per input: the message it gives and
// the bytes of every file in the program folder before and after.
#include "alarms/alarm_file.h"
#include "storage/database_file.h"
#include "storage/database_text.h"
#include "storage/line_file.h"
#include "storage/password.h"
#include "storage/record_counter.h"
#include "storage/user_database.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>

namespace plendra {
namespace {

using Files = std::map<std::filesystem::path, std::string>;

Files AllFiles(const std::filesystem::path& folder) {
    Files files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (entry.is_regular_file()) {
            std::ifstream in(entry.path(), std::ios::binary);
            files[entry.path()] = std::string(std::istreambuf_iterator<char>(in), {});
        }
    }
    return files;
}

void Write(const std::filesystem::path& file, const std::string& bytes) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
}

// A database text of count lines whose line 62, when there is one, is the verifier of
// "пароль".
Lines DatabaseOfLines(std::size_t count) {
    Lines lines(count, "0");
    if (count > DatabaseText::kVerifierLine) {
        lines[DatabaseText::kVerifierLine] = MakePasswordVerifier("\xEF\xE0\xF0\xEE\xEB\xFC", 1000);
    }
    return lines;
}

struct BadInput {
    const char* name;
    // Puts the bad input into the program folder.
    std::function<void(const std::filesystem::path&)> arrange;
    // Runs the command that meets it; its message, empty when it gives none.
    std::function<std::string(const std::filesystem::path&)> run;
    std::string message;
};

const char* const kUser = "anna";
const std::string kPassword = "\xEF\xE0\xF0\xEE\xEB\xFC";

std::string LogIn(const std::filesystem::path& folder) {
    DatabaseText text;
    const LoadReport report = LoadDatabase(text, kUser, kPassword, folder, 1000);
    return report.outcome == LoadOutcome::Loaded ? std::string() : report.message;
}

void StoreDatabase(const std::filesystem::path& folder, const Lines& lines) {
    Write(UserDatabasePath(folder, kUser), EncodeDatabaseFile(JoinLines(lines)));
}

std::string NextNumberMessage(const std::filesystem::path& folder) {
    const Result<RecordNumber> next = NextRecordNumber(folder);
    return next ? std::string() : next.Error().message;
}

std::string AlarmTicks(const std::filesystem::path& folder) {
    for (int hour = 0; hour < 24; ++hour) {
        for (int minute = 0; minute < 60; ++minute) {
            if (CheckAlarm(folder, 1, TimeOfDay{hour, minute})) {
                return "due";
            }
        }
    }
    return {};
}

const std::string kUnavailable = "Файл базы данных пользователя отсутствует или повреждён.";

TEST(BadInputTest, EachInputGivesItsMessageAndChangesNoFile) {
    const std::vector<BadInput> table = {
        {"database of 0 lines", [](const auto& f) { StoreDatabase(f, {}); }, LogIn, kUnavailable},
        {"database of 1 line", [](const auto& f) { StoreDatabase(f, DatabaseOfLines(1)); }, LogIn,
         kUnavailable},
        {"database of 62 lines", [](const auto& f) { StoreDatabase(f, DatabaseOfLines(62)); },
         LogIn, kUnavailable},
        {"database of 63 lines opens", [](const auto& f) { StoreDatabase(f, DatabaseOfLines(63)); },
         LogIn, ""},
        {"database with a 1 MB line opens",
         [](const auto& f) {
             Lines lines = DatabaseOfLines(64);
             lines[63] = std::string(1 << 20, 'x');
             StoreDatabase(f, lines);
         },
         LogIn, ""},
        {"database file of raw bytes",
         [](const auto& f) { Write(UserDatabasePath(f, kUser), std::string("\0\xFF\r\n=", 5)); },
         LogIn, kUnavailable},
        {"counter that is no number", [](const auto& f) { Write(CounterPath(f), "12a\r\n"); },
         NextNumberMessage, "\"12a\" не является целым числом."},
        {"counter that is empty", [](const auto& f) { Write(CounterPath(f), ""); },
         NextNumberMessage, "\"\" не является целым числом."},
        {"alarm file of garbage",
         [](const auto& f) { Write(AlarmFilePath(f, 1), "\xFF\xFE\r\nx\r\n"); }, AlarmTicks, ""},
        {"alarm file with hour 99 switched on",
         [](const auto& f) { Write(AlarmFilePath(f, 1), "99\r\n99\r\nc\r\n1\r\n"); }, AlarmTicks,
         ""},
        {"alarm file of one line", [](const auto& f) { Write(AlarmFilePath(f, 1), "1"); },
         AlarmTicks, ""},
    };
    for (const BadInput& row : table) {
        SCOPED_TRACE(row.name);
        test::TempFolder folder;
        row.arrange(folder.path());
        const Files before = AllFiles(folder.path());
        EXPECT_EQ(row.run(folder.path()), row.message);
        EXPECT_EQ(AllFiles(folder.path()), before);
    }
}

}  // namespace
}  // namespace plendra
