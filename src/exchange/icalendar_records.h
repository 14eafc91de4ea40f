#pragma once

#include "calendar/calendar_entry.h"
#include "records/task_records.h"
#include "storage/result.h"

#include <libical/ical.h>

#include <vector>

namespace plendra {

// The records of a parsed iCalendar file as the database holds them.

// An event as a calendar entry, and whether its recurrence had to become the nearest repeat
// code.
struct ImportedEntry {
    CalendarEntry entry;
    bool approximated = false;
};

// The entry of a VEVENT, through the door of field text and the editor's field checks (not
// those against today). Its text is the summary (or the description, or the location, or
// "(без названия)"), its times are local, its signal the time of its first alarm that rings
// (not ACTION:NONE, not set before 1980); the program's own X- properties give back the stored
// spelling of its numbers and the stored dates the export had to correct.
Result<ImportedEntry> EntryOfEvent(icalcomponent* event);

// The text of a VEVENT's or VTODO's record (UTF-8): its summary, else its description, else
// its location, else a title that says it has none, since the program keeps no record without
// a text.
std::string ComponentTitle(icalcomponent* component);

// A to-do as a task, and whether it had no due date.
struct ImportedTask {
    TaskContent task;
    bool approximated = false;
};

// The task of a VTODO: its text as comment (as an entry's), the priorities 1 to 4, 5 and 6 to
// 9 as high, medium and low (none or 0 as medium), its due date (today without one) and
// whether it is completed; the editor's field checks.
Result<ImportedTask> TaskOfTodo(icalcomponent* todo, CalendarDay today);

// The events and to-dos below root, in the file's order, none inside another. The walk keeps
// its own stack of the components it is in, instead of the call stack of a recursion.
std::vector<icalcomponent*> CollectRecords(icalcomponent* root);

}  // namespace plendra
