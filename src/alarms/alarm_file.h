#pragma once

#include "alarms/notification.h"
#include "storage/result.h"

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace plendra {

// The five alarm clocks are numbered 1 to 5.
inline constexpr int kAlarmClocks = 5;

// The most bytes an alarm file's four lines may take. The tick reads every alarm file every
// second: a reader never reads more, and a file whose lines take more counts as switched off.
inline constexpr std::size_t kAlarmFileLimit = 64 * 1024;
// Where typing an alarm's comment stops, well below kAlarmFileLimit; a pasted comment may be
// longer as long as the file stays within it.
inline constexpr int kAlarmCommentTypingLimit = 60000;

// The four lines of an alarm file, as stored (Windows-1251).
struct AlarmLines {
    std::string hour;
    std::string minute;
    std::string comment;
    std::string onFlag;  // "1" on, "0" off; any non-zero number rings
};

// The lines of a switched-off alarm: "0", "0", "0", "0".
AlarmLines SwitchedOffAlarm();

// "alarms/alarm<clock>.al" below the current directory. The alarm files belong to no user: they
// are the same for everybody who uses the program folder.
std::filesystem::path AlarmFilePath(const std::filesystem::path& currentDirectory, int clock);

// The alarm file of clock as it is stored: its first four lines, read no further than they go
// and never past kAlarmFileLimit. A file that is missing or unreadable, has fewer than four
// lines, whose four lines take more than kAlarmFileLimit bytes, or whose hour, minute or on
// flag is no number counts as switched off for every reader, so the result is the switched-off
// lines then: the tick reads the files every second and must neither fail nor ring on such a
// file.
AlarmLines ReadAlarm(const std::filesystem::path& currentDirectory, int clock);

// True when ReadAlarm would read the file as it is stored.
bool AlarmFileUsable(const std::filesystem::path& currentDirectory, int clock);

// The clock page shows an alarm as on ("Вкл.") when its on flag is not the text "0".
bool AlarmShownOn(const AlarmLines& alarm);

// An alarm is in use (set) when the tick would ring it at its time: hour and minute are numbers
// and its on flag a non-zero number. A switched-off alarm is free, whatever its time.
bool AlarmInUse(const AlarmLines& alarm);

// A time of day to the minute.
struct TimeOfDay {
    int hour;
    int minute;
};

// An alarm is due during the whole minute its hour and minute (as integers) name, while it is
// in use.
bool AlarmDue(const AlarmLines& alarm, TimeOfDay now);

// The notification of alarm clock: "Сигнал будильника:", hour:minute as stored,
// "Комментарий:", the comment.
Notification AlarmNotification(int clock, const AlarmLines& alarm);

// The check of one alarm clock at every tick: its notification when it is due now.
std::optional<Notification> CheckAlarm(const std::filesystem::path& currentDirectory, int clock,
                                       TimeOfDay now);

// Setting an alarm from typed texts: an empty hour or minute is refused with
// "Не заполнены поля времени.", and so are texts that would make the file longer than
// kAlarmFileLimit; a typed "0" is stored as "00"; the on flag is "1". The alarms folder is made
// when it is missing. The lines written.
Result<AlarmLines> SetAlarm(const std::filesystem::path& currentDirectory, int clock,
                            std::string_view hour, std::string_view minute,
                            std::string_view comment);

// Writes the switched-off lines "0", "0", "0", "0": time and comment are lost.
Result<void> SwitchOffAlarm(const std::filesystem::path& currentDirectory, int clock);

// SwitchOffAlarm for 1 to 5 in this order; stops at the first failure.
Result<void> SwitchOffAllAlarms(const std::filesystem::path& currentDirectory);

// Postpones an alarm by five minutes for good: hour and minute move on five minutes (past
// midnight to hour 0), written without leading zeros, the on flag becomes "1" and the comment
// stays. An alarm file that counts as switched off because it cannot be read as stored is left
// alone. The lines written, none when nothing was written.
Result<std::optional<AlarmLines>> SnoozeAlarm(const std::filesystem::path& currentDirectory,
                                              int clock);

// The hour and minute edits after each change: a non-empty text above 23 (hour) or 59 (minute)
// becomes "23" or "59"; anything else stays as typed.
std::string CorrectedHourInput(std::string_view typed);
std::string CorrectedMinuteInput(std::string_view typed);

// What the hour and minute edits accept: the digits 0 to 9.
bool IsTimeInputCharacter(char32_t character);

}  // namespace plendra
