#include "alarms/alarm_file.h"

#include "storage/cp1251_text.h"
#include "storage/integer_text.h"
#include "storage/line_file.h"

#include <fstream>
#include <system_error>

namespace plendra {
namespace {

constexpr long long kLastHour = 23;
constexpr long long kLastMinute = 59;

constexpr int kAlarmLines = 4;

// Where the first count lines of bytes end, after the line end of the last (CR LF, a lone CR or
// a lone LF); none when bytes hold fewer line ends.
std::optional<std::size_t> EndOfLines(std::string_view bytes, int count) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != '\r' && bytes[i] != '\n') {
            continue;
        }
        if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
            ++i;
        }
        if (--count == 0) {
            return i + 1;
        }
    }
    return std::nullopt;
}

// The lines of an alarm file as far as its four lines go, from at most one byte past
// kAlarmFileLimit; none when the file cannot be read or its four lines take more.
std::optional<Lines> AlarmFileLines(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::string head(kAlarmFileLimit + 1, '\0');
    in.read(head.data(), std::streamsize(head.size()));
    if (in.bad()) {
        return std::nullopt;
    }
    head.resize(std::size_t(in.gcount()));
    if (const std::optional<std::size_t> end = EndOfLines(head, kAlarmLines)) {
        head.resize(*end);
    }
    if (head.size() > kAlarmFileLimit) {
        return std::nullopt;
    }
    return SplitLines(head);
}

// The stored lines when the file can be read as an alarm: four lines or more (the rest is not
// read), hour, minute and on flag being numbers.
std::optional<AlarmLines> StoredAlarm(const std::filesystem::path& currentDirectory, int clock) {
    const std::optional<Lines> lines = AlarmFileLines(AlarmFilePath(currentDirectory, clock));
    if (!lines || lines->size() < kAlarmLines) {
        return std::nullopt;
    }
    AlarmLines alarm{(*lines)[0], (*lines)[1], (*lines)[2], (*lines)[3]};
    if (!TryParseInteger(alarm.hour) || !TryParseInteger(alarm.minute) ||
        !TryParseInteger(alarm.onFlag)) {
        return std::nullopt;
    }
    return alarm;
}

Result<void> WriteAlarm(const std::filesystem::path& currentDirectory, int clock,
                        const AlarmLines& alarm) {
    const std::string bytes = JoinLines({alarm.hour, alarm.minute, alarm.comment, alarm.onFlag});
    if (bytes.size() > kAlarmFileLimit) {
        // A longer file would read as switched off.
        return Refusal("Комментарий слишком длинный: будильник не сохранён.");
    }
    const std::filesystem::path file = AlarmFilePath(currentDirectory, clock);
    std::error_code failed;
    std::filesystem::create_directories(file.parent_path(), failed);
    if (failed) {
        return Failure("Не удалось создать папку " + DisplayPath(file.parent_path()) + ".");
    }
    return WriteFileAtomically(file, bytes);
}

// A typed "0" is stored as "00"; any other text as typed.
std::string StoredTimeText(std::string_view typed) {
    // AlarmInUse takes the text "0" as a free clock, so an alarm typed as 0 and 30 is stored as
    // "00" and "30" to count as in use. AlarmDue compares integers and still rings at 0:30.
    return typed == "0" ? std::string("00") : std::string(typed);
}

std::string Corrected(std::string_view typed, long long last) {
    if (!typed.empty()) {
        // Only values above the limit are replaced: with a limit of 23, "24" becomes "23" while
        // "07" keeps its leading zero. Text that does not parse comes back as typed, so
        // half-finished input is not disturbed.
        if (const std::optional<long long> value = TryParseInteger(typed); value && *value > last) {
            return std::to_string(last);
        }
    }
    return std::string(typed);
}

}  // namespace

AlarmLines SwitchedOffAlarm() {
    return AlarmLines{"0", "0", "0", "0"};
}

std::filesystem::path AlarmFilePath(const std::filesystem::path& currentDirectory, int clock) {
    return currentDirectory / "alarms" / ("alarm" + std::to_string(clock) + ".al");
}

AlarmLines ReadAlarm(const std::filesystem::path& currentDirectory, int clock) {
    return StoredAlarm(currentDirectory, clock).value_or(SwitchedOffAlarm());
}

bool AlarmFileUsable(const std::filesystem::path& currentDirectory, int clock) {
    return StoredAlarm(currentDirectory, clock).has_value();
}

bool AlarmShownOn(const AlarmLines& alarm) {
    // A comparison of text, unlike the numeric one in AlarmDue: a flag stored as "00" shows as on
    // but does not ring.
    return alarm.onFlag != "0";
}

bool AlarmInUse(const AlarmLines& alarm) {
    const std::optional<long long> on = TryParseInteger(alarm.onFlag);
    return TryParseInteger(alarm.hour) && TryParseInteger(alarm.minute) && on && *on != 0;
}

bool AlarmDue(const AlarmLines& alarm, TimeOfDay now) {
    return AlarmInUse(alarm) && TryParseInteger(alarm.hour) == now.hour &&
           TryParseInteger(alarm.minute) == now.minute;
}

Notification AlarmNotification(int clock, const AlarmLines& alarm) {
    static const std::string signal = Cp1251FromUtf8("Сигнал будильника:");
    static const std::string comment = Cp1251FromUtf8("Комментарий:");
    return Notification{NotificationKind::AlarmClock,
                        "al" + std::to_string(clock),
                        {signal, alarm.hour + ":" + alarm.minute, comment, alarm.comment}};
}

std::optional<Notification> CheckAlarm(const std::filesystem::path& currentDirectory, int clock,
                                       TimeOfDay now) {
    const AlarmLines alarm = ReadAlarm(currentDirectory, clock);
    if (!AlarmDue(alarm, now)) {
        return std::nullopt;
    }
    return AlarmNotification(clock, alarm);
}

Result<AlarmLines> SetAlarm(const std::filesystem::path& currentDirectory, int clock,
                            std::string_view hour, std::string_view minute,
                            std::string_view comment) {
    if (hour.empty() || minute.empty()) {
        return Refusal("Не заполнены поля времени.");
    }
    if (comment.find_first_of("\r\n") != std::string_view::npos) {
        // The comment is one line of the file; a line break would shift the on flag.
        return Refusal("Поле не может содержать перевод строки.");
    }
    const AlarmLines alarm{StoredTimeText(hour), StoredTimeText(minute), std::string(comment), "1"};
    if (Result<void> written = WriteAlarm(currentDirectory, clock, alarm); !written) {
        return written.Error();
    }
    return alarm;
}

Result<void> SwitchOffAlarm(const std::filesystem::path& currentDirectory, int clock) {
    return WriteAlarm(currentDirectory, clock, SwitchedOffAlarm());
}

Result<void> SwitchOffAllAlarms(const std::filesystem::path& currentDirectory) {
    for (int clock = 1; clock <= kAlarmClocks; ++clock) {
        // A failure at clock 3 leaves 1 and 2 already switched off and does not touch 4 and 5.
        if (Result<void> done = SwitchOffAlarm(currentDirectory, clock); !done) {
            return done;
        }
    }
    return {};
}

Result<std::optional<AlarmLines>> SnoozeAlarm(const std::filesystem::path& currentDirectory,
                                              int clock) {
    // Not ReadAlarm: its replacement lines would turn an unreadable file into a ringing alarm at
    // 0:05.
    const std::optional<AlarmLines> stored = StoredAlarm(currentDirectory, clock);
    if (!stored) {
        return std::optional<AlarmLines>();
    }
    // StoredAlarm returns only lines whose numbers parse, which these dereferences rely on. The
    // five minutes count from the stored time, not from the present one: 7:30 snoozed at 7:33
    // becomes 7:35.
    long long hour = *TryParseInteger(stored->hour);
    long long minute = *TryParseInteger(stored->minute);
    // Compared before adding, so that a hand-edited time near the integer limits cannot
    // overflow.
    if (minute >= 60 - 5) {
        // Taking off 55 is adding five and carrying an hour: 7:57 becomes 8:02, and 23:57 becomes
        // 0:02.
        minute -= 60 - 5;
        hour = hour >= 23 ? 0 : hour + 1;
    } else {
        minute += 5;
    }
    // Catches an hour out of range when no carry took place: a stored 30:10 ends as 0:15.
    if (hour >= 24) {
        hour = 0;
    }
    const AlarmLines snoozed{std::to_string(hour), std::to_string(minute), stored->comment, "1"};
    if (Result<void> written = WriteAlarm(currentDirectory, clock, snoozed); !written) {
        return written.Error();
    }
    return std::optional<AlarmLines>(snoozed);
}

std::string CorrectedHourInput(std::string_view typed) {
    return Corrected(typed, kLastHour);
}

std::string CorrectedMinuteInput(std::string_view typed) {
    return Corrected(typed, kLastMinute);
}

bool IsTimeInputCharacter(char32_t character) {
    // The minus sign is refused too, which matters because the correction above has no lower
    // limit.
    return character >= U'0' && character <= U'9';
}

}  // namespace plendra
