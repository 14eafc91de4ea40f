#pragma once

#include "storage/database_text.h"
#include "storage/result.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace plendra {

// Lines of the header block by meaning. Runs of column widths are given by their first line
// and their count.
namespace header {
inline constexpr std::size_t kStartPage = 0;       // "0".."5": contacts .. clock
inline constexpr std::size_t kTodayForm = 1;       // "0" standard, "1" all-in-one
inline constexpr std::size_t kWindowState = 2;     // "nor", "min", "max"
inline constexpr std::size_t kCloseToTray = 3;     // flag
inline constexpr std::size_t kContactsWidths = 4;  // 3 columns
inline constexpr std::size_t kContactsColumns = 3;
inline constexpr std::size_t kContactsText = 7;
inline constexpr std::size_t kContactsBackground = 8;
inline constexpr std::size_t kContactsGrid = 9;
inline constexpr std::size_t kContactWebAddress = 10;  // "0".."3"
inline constexpr std::size_t kContactBirthday = 11;    // "0".."3"
inline constexpr std::size_t kNoteText = 12;
inline constexpr std::size_t kNoteBackground = 13;
inline constexpr std::size_t kSortNotes = 14;
inline constexpr std::size_t kCalendarWidths = 15;  // 10 columns
inline constexpr std::size_t kCalendarColumns = 10;
inline constexpr std::size_t kCalendarText = 25;
inline constexpr std::size_t kCalendarBackground = 26;
inline constexpr std::size_t kCalendarGrid = 27;
inline constexpr std::size_t kMonthBackground = 28;
inline constexpr std::size_t kMonthText = 29;
inline constexpr std::size_t kMonthTitleBackground = 30;
inline constexpr std::size_t kMonthTitleText = 31;
inline constexpr std::size_t kMonthOtherDays = 32;
inline constexpr std::size_t kAutoDeletePastEntries = 33;
inline constexpr std::size_t kLinksWidths = 34;  // 3 columns
inline constexpr std::size_t kLinksColumns = 3;
inline constexpr std::size_t kLinksText = 37;
inline constexpr std::size_t kLinksBackground = 38;
inline constexpr std::size_t kLinksGrid = 39;
inline constexpr std::size_t kTasksWidths = 40;  // 5 columns
inline constexpr std::size_t kTasksColumns = 5;
inline constexpr std::size_t kTasksStoredWidth = 45;
inline constexpr std::size_t kTasksText = 46;
inline constexpr std::size_t kTasksBackground = 47;
inline constexpr std::size_t kTasksGrid = 48;
inline constexpr std::size_t kReportOverdueTasks = 49;
inline constexpr std::size_t kAlarmSound = 50;   // "0" standard or a WAV path
inline constexpr std::size_t kSignalSound = 51;  // "0" standard or a WAV path
inline constexpr int kAlarmClocks = 5;
// Text and background colour lines of alarm clock n (1 to 5).
constexpr std::size_t AlarmText(int clock) {
    return std::size_t(50 + 2 * clock);
}
constexpr std::size_t AlarmBackground(int clock) {
    return std::size_t(51 + 2 * clock);
}
inline constexpr std::size_t kPasswordVerifier = 62;
}  // namespace header

// A header line as an integer (ParseInteger); an error for a line the text does not have.
Result<long long> HeaderInteger(const DatabaseText& text, std::size_t line);

// A header line as colour text (ParseColourText).
Result<std::uint32_t> HeaderColour(const DatabaseText& text, std::size_t line);

// A sound line as the file to play: "0" is the standard sound, "alarm.wav" in
// currentDirectory; any other text is the full path of a wave file.
Result<std::filesystem::path> HeaderSound(const DatabaseText& text, std::size_t line,
                                          const std::filesystem::path& currentDirectory);

// A flag value: 1 on, 0 off, any other number none (the control is left as it is).
std::optional<bool> FlagValue(long long value);

// Colours are $00BBGGRR; $80000000 + n is system colour n.
inline constexpr std::uint32_t kSystemColourBase = 0x80000000u;
bool IsSystemColour(std::uint32_t colour);
// n of a system colour, -1 for any other colour.
int SystemColourIndex(std::uint32_t colour);

// Colour text: one of the 52 names (letter case ignored) or an integer, decimal or "$"
// hexadecimal. Error "\"<text>\" не является цветом." otherwise.
Result<std::uint32_t> ParseColourText(std::string_view text);

// The name of the colour where it has one, else "$" and 8 upper-case hexadecimal digits.
std::string ColourText(std::uint32_t colour);

}  // namespace plendra
