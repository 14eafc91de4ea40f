#pragma once

#include "calendar/calendar_entry.h"
#include "contacts/contact_record.h"
#include "records/record_reading.h"
#include "records/task_records.h"
#include "storage/cp1251_text.h"
#include "storage/database_text.h"
#include "support/empty_database.h"
#include "support/temp_folder.h"

#include <string>
#include <string_view>
#include <vector>

// What the tests of iCalendar and vCard files share: a counter, and the records of a database
// read back.
namespace plendra::test {

inline std::string W(std::string_view utf8) {
    return Cp1251FromUtf8(utf8);
}

// A program folder whose counter hands out 101 next.
struct CounterFolder : TempFolder {
    CounterFolder() { WriteBytes(Db() / "counter.tpc", "100\r\n"); }
};

// The entries without their numbers, which an import gives anew.
inline std::vector<CalendarEntry> EntriesOf(const DatabaseText& text) {
    std::vector<CalendarEntry> entries;
    ForEachCalendarEntry(text, [&](std::size_t, const CalendarEntry& entry) {
        entries.push_back(entry);
        entries.back().number.clear();
    });
    return entries;
}

inline std::vector<TaskContent> TasksOf(const DatabaseText& text) {
    std::vector<TaskContent> tasks;
    ForEachWholeRecord(text, RecordKind::Task, [&](std::size_t tagLine, std::size_t) {
        tasks.push_back(ReadTask(text, tagLine));
    });
    return tasks;
}

inline std::vector<ContactContent> ContactsOf(const DatabaseText& text) {
    return AllContacts(text).Value();
}

}  // namespace plendra::test
