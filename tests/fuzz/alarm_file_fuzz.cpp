// An alarm file of any bytes, as the one-second tick, the clock page and the notification's
// postpone button meet it: reading never fails and never rings on a file it cannot read, the
// readers leave the file as it was, postponing leaves an unreadable file alone and moves a
// real time of day on five minutes, and setting an alarm reads back as it was set.
//
// Input: one byte for the clock, two for the time of day, then the file.

#include "alarms/alarm_file.h"
#include "fuzz_check.h"
#include "scratch_folder.h"
#include "storage/integer_text.h"
#include "storage/line_file.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <system_error>

#include <unistd.h>

namespace {

// The program folder of this process, reused for every input.
const std::filesystem::path& Folder() {
    static const ScratchFolder folder("plendra-alarm-fuzz");
    static const bool made = std::filesystem::create_directories(folder.Path() / "alarms");
    (void)made;
    return folder.Path();
}

std::string Bytes(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::optional<long long> Number(const std::string& text) {
    return plendra::TryParseInteger(text);
}

bool IsTimeOfDay(const plendra::AlarmLines& alarm) {
    const std::optional<long long> hour = Number(alarm.hour);
    const std::optional<long long> minute = Number(alarm.minute);
    return hour && minute && *hour >= 0 && *hour <= 23 && *minute >= 0 && *minute <= 59;
}

bool SwitchedOff(const plendra::AlarmLines& alarm) {
    const plendra::AlarmLines off = plendra::SwitchedOffAlarm();
    return alarm.hour == off.hour && alarm.minute == off.minute && alarm.comment == off.comment &&
           alarm.onFlag == off.onFlag;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace plendra;
    if (size < 3) {
        return 0;
    }
    const int clock = data[0] % kAlarmClocks + 1;
    const TimeOfDay now{data[1] % 24, data[2] % 60};
    const std::string stored(reinterpret_cast<const char*>(data) + 3, size - 3);
    const std::filesystem::path& folder = Folder();
    for (int other = 1; other <= kAlarmClocks; ++other) {
        std::filesystem::remove(AlarmFilePath(folder, other));
    }
    const std::filesystem::path file = AlarmFilePath(folder, clock);
    std::ofstream(file, std::ios::binary) << stored;

    const AlarmLines alarm = ReadAlarm(folder, clock);
    const bool usable = AlarmFileUsable(folder, clock);
    if (!usable) {
        FUZZ_CHECK(SwitchedOff(alarm));
    } else {
        FUZZ_CHECK(Number(alarm.hour) && Number(alarm.minute) && Number(alarm.onFlag));
    }
    for (const std::string* line : {&alarm.hour, &alarm.minute, &alarm.comment, &alarm.onFlag}) {
        FUZZ_CHECK(line->find_first_of("\r\n") == std::string::npos);
    }
    const std::optional<Notification> due = CheckAlarm(folder, clock, now);
    FUZZ_CHECK(due.has_value() == (usable && AlarmDue(alarm, now)));
    (void)AlarmShownOn(alarm);
    (void)AlarmInUse(alarm);
    for (int other = 1; other <= kAlarmClocks; ++other) {
        if (other != clock) {
            FUZZ_CHECK(!CheckAlarm(folder, other, now) && SwitchedOff(ReadAlarm(folder, other)));
        }
    }
    FUZZ_CHECK(Bytes(file) == stored);

    const Result<std::optional<AlarmLines>> snoozed = SnoozeAlarm(folder, clock);
    FUZZ_CHECK(snoozed.Ok());
    if (!usable) {
        FUZZ_CHECK(!*snoozed && Bytes(file) == stored);
    } else {
        FUZZ_CHECK(*snoozed && (*snoozed)->comment == alarm.comment && (*snoozed)->onFlag == "1");
        const AlarmLines reread = ReadAlarm(folder, clock);
        FUZZ_CHECK(reread.hour == (*snoozed)->hour && reread.minute == (*snoozed)->minute);
        if (IsTimeOfDay(alarm)) {
            FUZZ_CHECK(IsTimeOfDay(reread));
            const long long before = *Number(alarm.hour) * 60 + *Number(alarm.minute);
            const long long after = *Number(reread.hour) * 60 + *Number(reread.minute);
            FUZZ_CHECK(after == (before + 5) % (24 * 60));
        }
    }

    // Setting the alarm from what the edits let through: digits, corrected to a time of day.
    std::string hour;
    std::string minute;
    for (const char c : stored.substr(0, 4)) {
        if (IsTimeInputCharacter(char32_t(static_cast<unsigned char>(c)))) {
            (hour.size() < 2 ? hour : minute) += c;
        }
    }
    hour = CorrectedHourInput(hour);
    minute = CorrectedMinuteInput(minute);
    const std::string comment = stored.size() > 4 ? stored.substr(4, 64) : std::string();
    const Result<AlarmLines> set = SetAlarm(folder, clock, hour, minute, comment);
    if (set) {
        const AlarmLines reread = ReadAlarm(folder, clock);
        FUZZ_CHECK(reread.hour == set->hour && reread.minute == set->minute &&
                   reread.comment == comment && reread.onFlag == "1");
        FUZZ_CHECK(IsTimeOfDay(reread));
    } else {
        FUZZ_CHECK(hour.empty() || minute.empty() ||
                   comment.find_first_of("\r\n") != std::string::npos);
    }
    return 0;
}
