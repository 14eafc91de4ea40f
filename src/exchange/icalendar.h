#pragma once

#include "calendar/calendar_entry.h"
#include "exchange/import_report.h"
#include "records/calendar_day.h"
#include "records/task_records.h"
#include "storage/database_text.h"
#include "storage/record_identities.h"
#include "storage/record_progress.h"
#include "storage/result.h"

#include <filesystem>
#include <memory>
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

// What an export wrote: the file, and how many dates it gave as the last day of their month
// because the stored one does not exist (29.02 of a common year, 31.04).
struct ICalendarExport {
    std::string file;
    int correctedDates = 0;
};

// Every calendar entry as a VEVENT and every task as a VTODO of one VCALENDAR (UTF-8, CR LF,
// each with the UID identities have for it, minted there for a record without one;
// folded lines, texts escaped, CATEGORIES included). An entry: its date as DTSTART, a
// date-time when the start time is given, with DTEND at the end time when that is given too
// and later than the start; text, category and place as SUMMARY, CATEGORIES and LOCATION; a
// repeat as RRULE FREQ=DAILY/WEEKLY/MONTHLY/YEARLY; a signal that is on as a VALARM at the
// signal time of each occurrence (a trigger relative to the start). Times are the program's
// local times in zone (an IANA name, whose VTIMEZONE the file holds), floating when zone is
// empty. A date that does not exist goes out as the last day of its month and is counted. The
// stored texts of the date and time lines, the signal switch and the next-signal date go
// along in X-PLENDRA- properties, so that an import gives back the lines exactly. A task: its
// comment as SUMMARY, its due date as DUE, the priorities 1, 5, 9, and done as
// STATUS:COMPLETED. The conversion error of a date line that is no number.
Result<ICalendarExport> ExportICalendar(const DatabaseText& text, const UtcStamp& stamp,
                                        std::string_view zone, RecordIdentities& identities);

class CalendarWriter;

// The parts of the file ExportICalendar writes, one at a time, for an export that writes each
// record as it reads it: the first lines (with the zone's VTIMEZONE), the VEVENT of an entry
// (the conversion error of its date), the VTODO of a task, the last line, and the dates given
// as the last day of their month so far.
class ICalendarWriter {
  public:
    ICalendarWriter(const UtcStamp& stamp, std::string_view zone, RecordIdentities& identities);
    ~ICalendarWriter();
    ICalendarWriter(const ICalendarWriter&) = delete;
    ICalendarWriter& operator=(const ICalendarWriter&) = delete;

    std::string Start() const;
    Result<std::string> Event(const CalendarEntry& entry);
    std::string Todo(const std::string& number, const TaskContent& task);
    static std::string End();
    int CorrectedDates() const;

  private:
    UtcStamp stamp_;
    std::unique_ptr<CalendarWriter> writer_;
};

// What an import took.
struct ICalendarImport {
    int entries = 0;
    int tasks = 0;
    // The approximated ones: entries whose recurrence the five repeat codes cannot hold,
    // imported with the nearest; moved instances of a series (RECURRENCE-ID), which go with
    // their series; to-dos without a due date, due on the import day.
    ImportTally outcome;
};

// Reads every VEVENT and VTODO of an iCalendar file and appends them as new calendar entries
// and tasks, in the file's order, through the appends of the editors: each is checked first
// with the editors' field checks and messages (not the checks against today, so past entries
// and overdue tasks import) and the one door of field text. A record that fails is passed over
// and listed with the message (by its kind and place in the file: "запись календаря 2"), the
// others are imported. A record whose UID identities give to an entry or task of the database
// replaces it (counted as updated) and keeps the UID; a new record keeps the UID it came with.
// A time with a time zone becomes local time. A recurrence other than
// plain FREQ=DAILY/WEEKLY/MONTHLY/YEARLY (with a step, an end, several days, an hourly
// frequency...) becomes the nearest repeat code and is counted. An event without a DTEND has
// no end time. The places and categories lists gain what the entries bring, written once.
// Refused with "Файл не является файлом iCalendar." when the text holds no calendar, before it
// is parsed when its components nest deeper than 16 levels, and when what it wrote would leave
// a broken structure (CheckImportedStructure). When progress stops the import, the records
// appended before stay and are counted. On an error the caller undoes the change (the counter
// may have moved on).
Result<ICalendarImport> ImportICalendar(DatabaseText& text, std::string_view file,
                                        std::string_view fileName,
                                        const std::filesystem::path& counterBase, CalendarDay today,
                                        RecordIdentities identities = {},
                                        const RecordProgress& progress = {});

// The result text of an import: "Импортировано записей календаря: N, задач: M; добавлено ...".
std::string ICalendarImportText(const ICalendarImport& imported);

}  // namespace plendra
