// The next-signal date of a calendar entry moved past today, over any stored date (hand-edited
// ones far outside the calendar among them) and every repeat rule: it ends, and a date it gives
// for a repeating entry is never before today.

#include "calendar/next_signal_date.h"
#include "fuzz_check.h"
#include "records/calendar_day.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>

namespace {

long long Take(const std::uint8_t*& data, std::size_t& size) {
    long long value = 0;
    const std::size_t count = size < sizeof value ? size : sizeof value;
    std::memcpy(&value, data, count);
    data += count;
    size -= count;
    return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using plendra::CalendarDay;
    using plendra::Repeat;
    if (size < 1) {
        return 0;
    }
    const auto repeat = Repeat(data[0] % 5);
    ++data;
    --size;
    CalendarDay next{};
    next.day = Take(data, size);
    next.month = Take(data, size);
    next.year = Take(data, size);
    // Today is a real date of the clock: day 1 to 28 of any month of years 1 to 9999.
    const long long todayCode = Take(data, size);
    const unsigned long long code = static_cast<unsigned long long>(todayCode);
    const CalendarDay today{static_cast<long long>(code % 28 + 1),
                            static_cast<long long>(code / 28 % 12 + 1),
                            static_cast<long long>(code / 28 / 12 % 9999 + 1)};
    const std::optional<CalendarDay> moved = plendra::AdvancedSignalDate(next, repeat, today);
    if (moved && repeat != Repeat::None && plendra::IsPastDay(next, today)) {
        FUZZ_CHECK(!plendra::IsPastDay(*moved, today));
    }
    return 0;
}
