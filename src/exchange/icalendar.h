#pragma once

#include "storage/database_text.h"
#include "storage/record_progress.h"
#include "storage/result.h"

#include <filesystem>
#include <string>
#include <string_view>

namespace plendra {

// A moment in UTC: the time stamp (DTSTAMP) every exported component carries.
struct UtcStamp {
    int year;
    int month;
    int day;
    int hour;
    int minute;
    int second;
};

// The UID of an exported record: the same for every export of the same record number.
std::string CalendarEntryUid(std::string_view number);
std::string TaskUid(std::string_view number);

// Every calendar entry as a VEVENT and every task as a VTODO of one VCALENDAR (UTF-8, CR LF,
// folded lines). An entry: its date as DTSTART, a date-time when the start time is given,
// with DTEND at the end time when that is given too; text, category and place as SUMMARY,
// CATEGORIES and LOCATION; a repeat as RRULE FREQ=DAILY/WEEKLY/MONTHLY/YEARLY; a signal that
// is on as a VALARM at the signal time of each occurrence (a trigger relative to the start).
// Times are floating local times, as the program keeps them. The stored texts of the date and
// time lines, the signal switch and the next-signal date go along in X-PLENDRA- properties,
// so that an import gives back the lines exactly. A task: its comment as SUMMARY, its due date
// as DUE, the priorities 1, 5, 9, and done as STATUS:COMPLETED. The conversion error of a date
// line that is no number.
Result<std::string> ExportICalendar(const DatabaseText& text, const UtcStamp& stamp);

// What an import added.
struct ICalendarImport {
    int entries = 0;
    int tasks = 0;
    // Entries whose recurrence the five repeat codes cannot hold, imported with the nearest.
    int approximated = 0;
};

// Reads every VEVENT and VTODO of an iCalendar file and appends them as new calendar entries
// and tasks, in the file's order, through the appends of the editors: each is checked first
// with the editors' field checks and messages (not the checks against today, so past entries
// and overdue tasks import) and the one door of field text, and nothing is appended when one
// fails (the message names fileName and the record). A time with a time zone becomes local
// time. A recurrence other than plain FREQ=DAILY/WEEKLY/MONTHLY/YEARLY (with a step, an end,
// several days, an hourly frequency...) becomes the nearest repeat code and is counted. The
// places and categories lists gain what the entries bring, written once. Refused with "Файл не
// является файлом iCalendar." when the text holds no calendar, before it is parsed when its
// components nest deeper than 16 levels, and when what it wrote would leave a broken structure
// (CheckImportedStructure). When progress stops the import, the records appended before stay
// and are counted. On an error the caller undoes the change (the counter may have moved on).
Result<ICalendarImport> ImportICalendar(DatabaseText& text, std::string_view file,
                                        std::string_view fileName,
                                        const std::filesystem::path& counterBase,
                                        const RecordProgress& progress = {});

}  // namespace plendra
