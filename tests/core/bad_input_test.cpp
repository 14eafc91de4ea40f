// Bad input met by the real readers and commands, one row per input: the message it gives and
// the bytes of every file in the program folder before and after.
#include "alarms/alarm_file.h"
#include "converter/currency.h"
#include "import/csv_import.h"
#include "import/legacy_files.h"
#include "overviews/all_in_one.h"
#include "overviews/next_days.h"
#include "storage/database_file.h"
#include "storage/database_text.h"
#include "storage/line_file.h"
#include "storage/password.h"
#include "storage/record_counter.h"
#include "storage/user_database.h"
#include "support/folder_files.h"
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

using Files = test::FolderFiles;
using test::AllFiles;
using test::PutFile;

// A database text of count lines whose line 62, when there is one, is the verifier of
// "пароль".
Lines DatabaseOfLines(std::size_t count) {
    Lines lines(count, "0");
    // Lines count from 0, so the verifier needs a text of at least 63 lines: a count of 62 leaves
    // it out, while 63 makes it the last line. The table's rows for 62 and 63 lines sit on the two
    // sides of this limit.
    if (count > DatabaseText::kVerifierLine) {
        // These are the same six bytes as kPassword, and the 1000 is the number LogIn hands to
        // LoadDatabase. Change one side alone and the rows that expect the database to open no
        // longer test what they name.
        lines[DatabaseText::kVerifierLine] = MakePasswordVerifier("\xEF\xE0\xF0\xEE\xEB\xFC", 1000);
    }
    return lines;
}

// One row of the table. What arrange leaves in the folder is what run works on, and the text run
// returns must equal message exactly. Some runs turn a success into a non-empty text, such as a
// row count, so an input that is accepted against expectation fails the comparison instead of
// passing as silence.
struct BadInput {
    const char* name;
    // Puts the bad input into the program folder.
    std::function<void(const std::filesystem::path&)> arrange;
    // Runs the command that meets it; its message, empty when it gives none.
    std::function<std::string(const std::filesystem::path&)> run;
    std::string message;
};

// StoreDatabase writes the file of this user and LogIn loads the same user, so both must go on
// using this one name.
const char* const kUser = "anna";
const std::string kPassword = "\xEF\xE0\xF0\xEE\xEB\xFC";

// An empty string stands for the Loaded outcome alone; with any other outcome the report's own
// message is returned. The loaded text is dropped at the end, as the rows compare only the message
// and the files.
std::string LogIn(const std::filesystem::path& folder) {
    DatabaseText text;
    const LoadReport report = LoadDatabase(text, kUser, kPassword, folder, 1000);
    return report.outcome == LoadOutcome::Loaded ? std::string() : report.message;
}

// Joins and encodes the lines as a database file, so these rows get past the encoding and test the
// content. The raw bytes row goes round this helper and writes its file directly.
void StoreDatabase(const std::filesystem::path& folder, const Lines& lines) {
    PutFile(UserDatabasePath(folder, kUser), EncodeDatabaseFile(JoinLines(lines)));
}

// The issued number is thrown away: a row that expects an error sees an empty string if a number
// was issued after all.
std::string NextNumberMessage(const std::filesystem::path& folder) {
    const Result<RecordNumber> next = NextRecordNumber(folder);
    return next ? std::string() : next.Error().message;
}

// Asks each clock about all 1440 minutes of a day and stops at the first alarm that is due. Empty
// therefore means that no stored setting matched a real time of day; an alarm set to 99:99 gives
// that result because the loops end at 23 and 59.
std::string AlarmTicks(const std::filesystem::path& folder) {
    for (int clock = 1; clock <= kAlarmClocks; ++clock) {
        for (int hour = 0; hour < 24; ++hour) {
            for (int minute = 0; minute < 60; ++minute) {
                if (CheckAlarm(folder, clock, TimeOfDay{hour, minute})) {
                    return "alarm " + std::to_string(clock) + " due";
                }
            }
        }
    }
    return {};
}

// Reports success as text and missing rates as an empty string, the reverse of LogIn, because the
// converter rows expect the file to be turned down without a message.
std::string RatesRead(const std::filesystem::path& folder) {
    return LoadRatesFile(folder / "converter.dat", ",").rates ? "rates read" : std::string();
}

// The message names the file by its full path; the table gives it from the folder on.
std::string FromFolder(const std::filesystem::path& folder, std::string message) {
    // The temporary folder's path is not known when the table is written, so it is swapped for a
    // fixed mark. Only the first occurrence is replaced, and a message without the path comes back
    // unchanged.
    if (const std::size_t at = message.find(folder.string()); at != std::string::npos) {
        message.replace(at, folder.string().size(), "<folder>");
    }
    return message;
}

// A read without a failure gives the row count, so a list that names a missing or short file
// cannot pass as an empty message.
std::string LegacyContacts(const std::filesystem::path& folder) {
    const LegacyContactRows read = ReadLegacyContactRows(folder);
    if (!read.failure) {
        return std::to_string(read.rows.size()) + " rows";
    }
    return FromFolder(folder, read.failure->message);
}

// The all-in-one window's one-off section and task list, and the next-31-days window.
const CalendarDay kToday{21, 12, 2026};

// Reads the one-off list for kToday. The short calendar file in the table carries the same date,
// 21.12.2026, on its first line.
std::string AllInOneOneOffs(const std::filesystem::path& folder) {
    const AllInOneText text = AllInOneCalendar(folder, kToday, LegacyCalendarKind::OneOff);
    return text.failure ? FromFolder(folder, text.failure->message) : std::string();
}

// The same pattern for tasks, limited to those due or overdue on kToday.
std::string AllInOneOpenTasks(const std::filesystem::path& folder) {
    const AllInOneText text = AllInOneTasks(folder, kToday, TaskSelection::DueOrOverdue);
    return text.failure ? FromFolder(folder, text.failure->message) : std::string();
}

// Reads the same one-off folder as AllInOneOneOffs through the other window's reader, and the
// table expects the same message from both for a missing file.
std::string NextDaysMarks(const std::filesystem::path& folder) {
    const NextDays days = ReadNextDays(folder, kToday);
    return days.failure ? FromFolder(folder, days.failure->message) : std::string();
}

const std::string kUnavailable = "Файл базы данных пользователя отсутствует или повреждён.";

// Rows are independent: a new folder is made for each, so their order is free and a new row needs
// no cleaning up. A row that expects an empty message still proves something, as the file
// comparison applies to it too.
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
             // With 64 lines the header and verifier stay whole, and the long line is the one
             // right after them, index 63. It holds 1 << 20, that is 1,048,576, characters.
             Lines lines = DatabaseOfLines(64);
             lines[63] = std::string(1 << 20, 'x');
             StoreDatabase(f, lines);
         },
         LogIn, ""},
        {"database file of raw bytes",
         [](const auto& f) { PutFile(UserDatabasePath(f, kUser), std::string("\0\xFF\r\n=", 5)); },
         LogIn, kUnavailable},
        {"counter that is no number", [](const auto& f) { PutFile(CounterPath(f), "12a\r\n"); },
         NextNumberMessage, "\"12a\" не является целым числом."},
        {"counter that is empty", [](const auto& f) { PutFile(CounterPath(f), ""); },
         NextNumberMessage, "\"\" не является целым числом."},
        {"alarm file of garbage",
         [](const auto& f) { PutFile(AlarmFilePath(f, 1), "\xFF\xFE\r\nx\r\n"); }, AlarmTicks, ""},
        {"alarm files 2 to 5 of garbage",
         [](const auto& f) {
             for (int clock = 2; clock <= kAlarmClocks; ++clock) {
                 // The explicit length 3 is needed because the first byte is a zero; built from
                 // the bare literal, the string would be empty.
                 PutFile(AlarmFilePath(f, clock), std::string("\0\x01\xFF", 3) + "\r\n\r\n\r\n");
             }
         },
         AlarmTicks, ""},
        {"alarm file with hour 99 switched on",
         [](const auto& f) { PutFile(AlarmFilePath(f, 1), "99\r\n99\r\nc\r\n1\r\n"); }, AlarmTicks,
         ""},
        {"alarm file of one line", [](const auto& f) { PutFile(AlarmFilePath(f, 1), "1"); },
         AlarmTicks, ""},
        {"converter.dat of garbage",
         [](const auto& f) { PutFile(f / "converter.dat", "abc\r\n\xFF\r\n0\r\n"); }, RatesRead,
         ""},
        {"converter.dat with a zero rate",
         [](const auto& f) {
             // Four pairs of a number and a text. Only the second pair has a 0, yet the expected
             // result is no rates at all, not the three other pairs.
             PutFile(f / "converter.dat", "1\r\n$\r\n0\r\nE\r\n1\r\nx\r\n1\r\ny\r\n");
         },
         RatesRead, ""},
        {"legacy list naming a missing file",
         [](const auto& f) { PutFile(LegacyContactsFolder(f) / "list.tpc", "ghost\r\n"); },
         LegacyContacts, "Не удалось открыть файл <folder>/contacts/ghost.tpp."},
        {"legacy contact file with too few lines",
         [](const auto& f) {
             PutFile(LegacyContactsFolder(f) / "list.tpc", "short\r\n");
             // The list holds the bare name and the extension is added for the record file. Two
             // lines are written where the message asks for 22.
             PutFile(LegacyRecordFile(LegacyContactsFolder(f), "short", ".tpp"), "a\r\nb\r\n");
         },
         LegacyContacts, "В файле <folder>/contacts/short.tpp меньше 22 строк."},
        {"legacy one-off calendar list naming a missing file",
         [](const auto& f) { PutFile(LegacyOneOffFolder(f) / "list.tpc", "ghost\r\n"); },
         AllInOneOneOffs, "Не удалось открыть файл <folder>/calend/ghost.tpp."},
        {"legacy one-off list naming a missing file, next 31 days",
         [](const auto& f) { PutFile(LegacyOneOffFolder(f) / "list.tpc", "ghost\r\n"); },
         NextDaysMarks, "Не удалось открыть файл <folder>/calend/ghost.tpp."},
        {"legacy task list naming a missing file",
         [](const auto& f) { PutFile(LegacyTasksFolder(f) / "list.tpc", "ghost\r\n"); },
         AllInOneOpenTasks, "Не удалось открыть файл <folder>/todo/ghost.tpt."},
        {"legacy one-off calendar file with too few lines",
         [](const auto& f) {
             PutFile(LegacyOneOffFolder(f) / "list.tpc", "short\r\n");
             // The first line is kToday's date, so the entry is not one that could be passed over
             // as belonging to another day; the file still ends after two of the nine lines.
             PutFile(LegacyRecordFile(LegacyOneOffFolder(f), "short", ".tpp"),
                     "21.12.2026\r\nc\r\n");
         },
         AllInOneOneOffs, "В файле <folder>/calend/short.tpp меньше 9 строк."},
        {"legacy open task file with too few lines",
         [](const auto& f) {
             // Task records use the extension .tpt, unlike the .tpp of contacts and calendar
             // entries, and the expected message names it.
             PutFile(LegacyTasksFolder(f) / "list.tpc", "short\r\n");
             PutFile(LegacyRecordFile(LegacyTasksFolder(f), "short", ".tpt"),
                     "\xCD\xE5\xF2\r\n1\r\n");
         },
         AllInOneOpenTasks, "В файле <folder>/todo/short.tpt меньше 9 строк."},
        {"CSV line of 10,000 fields", [](const auto&) {},
         [](const auto&) {
             // Builds "f0;f1;" and so on up to "f9999;". The expected 30 lines ending in f29 show
             // that the fields past the thirtieth are dropped and the first thirty keep their
             // order.
             std::string line;
             for (int i = 0; i < 10000; ++i) {
                 line += "f" + std::to_string(i) + ";";
             }
             const Lines contact = CsvContactLines(line);
             return std::to_string(contact.size()) + " lines, last " + contact[29];
         },
         "30 lines, last f29"},
    };
    // The snapshot is taken after arrange and before run, so the files that arrange wrote belong
    // to the expected state and only changes made by the command count. Taken any earlier, it
    // would make each row that writes a file fail.
    for (const BadInput& row : table) {
        SCOPED_TRACE(row.name);
        test::TempFolder folder;
        row.arrange(folder.Path());
        const Files before = AllFiles(folder.Path());
        EXPECT_EQ(row.run(folder.Path()), row.message);
        EXPECT_EQ(AllFiles(folder.Path()), before);
    }
}

}  // namespace
}  // namespace plendra
