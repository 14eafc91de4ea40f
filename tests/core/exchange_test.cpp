/*
 * Tests the exchange of calendar entries, tasks and contacts with iCalendar and vCard text, in
 * both directions. Builders fill an in-memory database, the export turns it into a file string,
 * and the tests check that string directly, through libical, or by importing it into an empty
 * database and comparing the stored fields with the source. A RecordIdentities object supplies the
 * UIDs of an export, and a CounterFolder supplies the numbers that imported records receive, so a
 * test creates them before the call that needs them. Other tests feed the importers hand-written
 * files and check field values, counts, the exact reasons for skipped records, and that a refused
 * file leaves the database as it was.
 */
#include "calendar/calendar_entry.h"
#include "contacts/contact_record.h"
#include "exchange/contact_vcard.h"
#include "exchange/icalendar.h"
#include "exchange/vcard_lines.h"
#include "records/record_reading.h"
#include "records/task_records.h"
#include "storage/blocks.h"
#include "storage/cp1251_text.h"
#include "support/exchange_fixture.h"

#include <libical/ical.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace plendra {
namespace {

using test::ContactsOf;
using test::CounterFolder;
using test::EmptyDatabase;
using test::EntriesOf;
using test::TasksOf;
using test::W;
using test::WriteBytes;

// The export writes this stamp as DTSTAMP:20260301T093000Z, so the expected text does not depend
// on the clock.
constexpr UtcStamp kStamp{2026, 3, 1, 9, 30, 0};
constexpr std::string_view kZone = "Europe/Moscow";
// Handed to the calendar imports as the current day, which keeps their results the same whenever
// the tests run.
constexpr CalendarDay kToday{4, 1, 2027};

// Builds an entry whose next signal falls on the entry date itself. Callers overwrite nextDay,
// nextMonth or nextYear when a repeating entry's signal has moved on. Day, month and year are kept
// exactly as typed, so "05" and "5" remain different stored values.
CalendarEntry Entry(std::string day, std::string month, std::string year, std::string text) {
    CalendarEntry entry;
    entry.day = day;
    entry.month = month;
    entry.year = year;
    entry.text = W(text);
    entry.nextDay = day;
    entry.nextMonth = month;
    entry.nextYear = year;
    return entry;
}

// The stored lines of every entry or task, for comparing whole databases.
std::vector<Lines> EntryLines(const DatabaseText& text) {
    std::vector<Lines> lines;
    for (const CalendarEntry& entry : EntriesOf(text)) {
        // The entry is compared as the lines it would be stored as, so a difference in spelling
        // such as "09" against "9" counts as a mismatch.
        lines.push_back(CalendarEntryFields(entry));
    }
    return lines;
}

std::vector<Lines> TaskLines(const DatabaseText& text) {
    std::vector<Lines> lines;
    for (const TaskContent& task : TasksOf(text)) {
        lines.push_back(TaskFields(task));
    }
    return lines;
}

// Entries and tasks that use every field the way the editors write them.
DatabaseText CalendarDatabase() {
    DatabaseText text = EmptyDatabase();
    std::vector<CalendarEntry> entries;
    // Typed with leading zeros, timed, a signal on, a category and place with separators.
    CalendarEntry meeting = Entry("05", "03", "2026", "Совещание; отдел, «планы» \\ итоги");
    meeting.category = W("Работа, важное");
    meeting.place = W("Офис; 3 этаж");
    meeting.startHour = "09";
    meeting.startMinute = "00";
    meeting.endHour = "10";
    meeting.endMinute = "30";
    // The signal at 8:45 lies 15 minutes before the 09:00 start, which the export must write as
    // TRIGGER:-PT15M.
    meeting.signalHour = "8";
    meeting.signalMinute = "45";
    meeting.signalStatus = "1";
    entries.push_back(meeting);
    // A yearly birthday, its next signal a year after the entry date, signal off with a time.
    CalendarEntry birthday = Entry("7", "11", "1980", "День рождения: Иванов Пётр");
    // The repeat letters y, d, w and m in this database correspond to the yearly, daily, weekly
    // and monthly RRULE frequencies.
    birthday.repeat = "y";
    birthday.startHour = birthday.endHour = birthday.signalHour = "12";
    birthday.startMinute = birthday.endMinute = birthday.signalMinute = "00";
    birthday.nextYear = "2027";
    entries.push_back(birthday);
    // Daily without times and with the signal on but no signal time; its next signal moved.
    CalendarEntry daily = Entry("1", "1", "2020", "Зарядка");
    daily.repeat = "d";
    daily.signalStatus = "1";
    daily.nextDay = "21";
    daily.nextMonth = "12";
    daily.nextYear = "2026";
    entries.push_back(daily);
    // Weekly with only a start hour, monthly with only an end time and a signal on the day.
    CalendarEntry weekly = Entry("25", "2", "2004", std::string(120, 'x') + " длинный текст");
    // The text is longer than 75 octets because of its 120 leading letters, so its content line
    // has to be folded on export and joined again on import.
    weekly.repeat = "w";
    weekly.startHour = "7";
    entries.push_back(weekly);
    CalendarEntry monthly = Entry("31", "1", "2026", "Оплата");
    monthly.repeat = "m";
    monthly.endHour = "18";
    monthly.endMinute = "5";
    // There is no start time to count back from, so the alarm is measured from the beginning of
    // the day: 6:0 becomes TRIGGER:PT6H.
    monthly.signalHour = "6";
    monthly.signalMinute = "0";
    monthly.signalStatus = "1";
    entries.push_back(monthly);
    // A day 2027 has not, with only a start time: no end may come back from the file.
    CalendarEntry impossible = Entry("29", "02", "2027", "Несуществующий день");
    // The export moves 29.02.2027 to 28 February and writes DTSTART as 20270228T143000, while the
    // round trip must still bring back "29".
    impossible.startHour = "14";
    impossible.startMinute = "30";
    entries.push_back(impossible);
    // The numbers run on across both kinds: the six entries take 10 to 15 and the four tasks 16 to
    // 19. The meeting is therefore calendar record 10, which the UID check relies on.
    RecordNumber number = 10;
    for (const CalendarEntry& entry : entries) {
        AppendRecord(text, RecordKind::Calendar, number++, CalendarEntryFields(entry));
    }
    // The values are priority, comment, day, month, year and the completed flag. The last task is
    // due on 31 April, a day that month lacks, so its DUE goes out as 20260430 and it counts as
    // one of the corrected dates.
    const std::vector<TaskContent> tasks = {
        {kTaskPriorities[0], W("Купить молоко"), "05", "3", "2026", "0"},
        {kTaskPriorities[1], W("Отчёт, за; март"), "31", "12", "2019", "1"},
        {kTaskPriorities[2], W("Позвонить"), "1", "1", "2030", "0"},
        {kTaskPriorities[1], W("Тридцать первое апреля"), "31", "4", "2026", "0"},
    };
    for (const TaskContent& task : tasks) {
        AppendRecord(text, RecordKind::Task, number++, TaskFields(task));
    }
    return text;
}

// Lets unique_ptr release a libical tree. Freeing the root also frees the components attached to
// it, so inner components must not be freed separately.
struct ComponentFree {
    void operator()(icalcomponent* component) const { icalcomponent_free(component); }
};

// Counts the error properties of a component and of everything nested in it. libical keeps parsing
// after a bad line and leaves an X-LIC-ERROR property in the component concerned, so a non-null
// parse result alone does not prove the text correct. The iteration position is stored inside the
// component being walked; the recursion moves the position of inner, so this loop is not
// disturbed.
int ErrorProperties(icalcomponent* component) {
    int errors = icalcomponent_count_properties(component, ICAL_XLICERROR_PROPERTY);
    for (icalcomponent* inner = icalcomponent_get_first_component(component, ICAL_ANY_COMPONENT);
         inner; inner = icalcomponent_get_next_component(component, ICAL_ANY_COMPONENT)) {
        errors += ErrorProperties(inner);
    }
    return errors;
}

TEST(ICalendarExport, LibicalParsesTheExportWithoutErrorsAndItMeetsTheRestrictions) {
    RecordIdentities identities;
    const Result<ICalendarExport> exported =
        ExportICalendar(CalendarDatabase(), kStamp, kZone, identities);
    ASSERT_TRUE(exported.Ok());
    // The parser returns a tree the caller owns, or null when it finds no component, hence the
    // null check before the tree is used.
    std::unique_ptr<icalcomponent, ComponentFree> root(
        icalparser_parse_string(exported->file.c_str()));
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(icalcomponent_isa(root.get()), ICAL_VCALENDAR_COMPONENT);
    // Counted before the restriction check runs, because that check can add error properties of
    // its own. A failure here therefore points to the syntax, and a failure of the second count to
    // the restrictions.
    EXPECT_EQ(ErrorProperties(root.get()), 0) << exported->file;
    EXPECT_TRUE(icalrestriction_check(root.get()));
    // Restriction failures are reported as error properties as well.
    EXPECT_EQ(ErrorProperties(root.get()), 0) << icalcomponent_as_ical_string(root.get());
    // Six entries and four tasks were put in. The single VTIMEZONE shows that the zone is defined
    // once for the file and not once per event.
    EXPECT_EQ(icalcomponent_count_components(root.get(), ICAL_VEVENT_COMPONENT), 6);
    EXPECT_EQ(icalcomponent_count_components(root.get(), ICAL_VTODO_COMPONENT), 4);
    EXPECT_EQ(icalcomponent_count_components(root.get(), ICAL_VTIMEZONE_COMPONENT), 1);
}

TEST(ICalendarExport, WritesTheStandardPropertiesOfEntriesAndTasks) {
    RecordIdentities identities;
    const Result<ICalendarExport> exported =
        ExportICalendar(CalendarDatabase(), kStamp, kZone, identities);
    ASSERT_TRUE(exported.Ok());
    const std::string& ics = exported->file;
    // The strings include the line ending, so a value cannot match as the beginning of a longer
    // one: "PRIORITY:1\r\n" would not be satisfied by PRIORITY:10. They also show the escaping of
    // commas and semicolons as \\, and \\; within a text value.
    for (const char* expected : {"DTSTAMP:20260301T093000Z\r\n",
                                 "TZID:Europe/Moscow\r\n",
                                 "DTSTART;TZID=Europe/Moscow:20260305T090000\r\n",
                                 "DTEND;TZID=Europe/Moscow:20260305T103000\r\n",
                                 "DTSTART;TZID=Europe/Moscow:19801107T120000\r\n",
                                 "CATEGORIES:Работа\\, важное\r\n",
                                 "DTSTART;TZID=Europe/Moscow:20270228T143000\r\n",
                                 "DUE;VALUE=DATE:20260430\r\n",
                                 "DTSTART;VALUE=DATE:20200101\r\n",
                                 "RRULE:FREQ=YEARLY\r\n",
                                 "RRULE:FREQ=DAILY\r\n",
                                 "RRULE:FREQ=WEEKLY\r\n",
                                 "RRULE:FREQ=MONTHLY\r\n",
                                 "TRIGGER:-PT15M\r\n",
                                 "TRIGGER:PT6H\r\n",
                                 "DUE;VALUE=DATE:20260305\r\n",
                                 "PRIORITY:1\r\n",
                                 "PRIORITY:5\r\n",
                                 "PRIORITY:9\r\n",
                                 "STATUS:COMPLETED\r\n",
                                 "STATUS:NEEDS-ACTION\r\n",
                                 "LOCATION:Офис\\; 3 этаж\r\n"}) {
        EXPECT_NE(ics.find(expected), std::string::npos) << expected << "\n" << ics;
    }
    // Only the two entries whose signal is on and has a time get an alarm.
    std::size_t alarms = 0;
    for (std::size_t at = ics.find("BEGIN:VALARM"); at != std::string::npos;
         at = ics.find("BEGIN:VALARM", at + 1)) {
        ++alarms;
    }
    // The two are the meeting and the monthly payment. The birthday has a signal time but is
    // switched off, and the daily entry is switched on but has no time.
    EXPECT_EQ(alarms, 2u);
    // The two dates that do not exist went out as their months' last days.
    EXPECT_EQ(exported->correctedDates, 2);
    // Only the meeting ends later than it starts: the birthday's equal end, and the entry with
    // only a start, write no DTEND.
    std::size_t ends = 0;
    // The leading line feed ties the match to the start of a line, so the same letters inside a
    // value would not be counted. The monthly entry has an end time but no start, and it too must
    // write no DTEND.
    for (std::size_t at = ics.find("\nDTEND"); at != std::string::npos;
         at = ics.find("\nDTEND", at + 1)) {
        ++ends;
    }
    EXPECT_EQ(ends, 1u);
    // libical gives its built-in time zones identifiers with a prefix containing this word. The
    // file must carry the plain zone name, since other programs match TZID by its text.
    EXPECT_EQ(ics.find("freeassociation"), std::string::npos);
    // Every record got a UID of its own, the same in a later export.
    const std::string uid = "UID:" + identities.UidOf(RecordKind::Calendar, 10).value() + "\r\n";
    EXPECT_NE(ics.find(uid), std::string::npos);
    // The database is built anew and the stamp differs; the identities object is what the two
    // exports share. Looking up kind and number in it must give the same UID, or another program
    // would take a repeated export for new events.
    const Result<ICalendarExport> later =
        ExportICalendar(CalendarDatabase(), {2027, 1, 1, 0, 0, 0}, kZone, identities);
    ASSERT_TRUE(later.Ok());
    EXPECT_NE(later->file.find(uid), std::string::npos);
}

TEST(ICalendarExport, WithoutAZoneNameTimesAreFloating) {
    RecordIdentities identities;
    const Result<ICalendarExport> exported =
        ExportICalendar(CalendarDatabase(), kStamp, "", identities);
    ASSERT_TRUE(exported.Ok());
    EXPECT_NE(exported->file.find("DTSTART:20260305T090000\r\n"), std::string::npos);
    // The search for TZID covers both the parameter on a time and the property of a VTIMEZONE, so
    // an export without a zone name must contain neither.
    EXPECT_EQ(exported->file.find("TZID"), std::string::npos);
}

// A hand-edited file may hold any number: times whose minutes do not fit 64 bits give no end
// and no alarm (the stored lines still travel in the program's own properties).
TEST(ICalendarExport, TimesBeyondAnyNumberOfMinutesGiveNoEndAndNoAlarm) {
    DatabaseText text = EmptyDatabase();
    CalendarEntry entry = Entry("5", "3", "2026", "Вне суток");
    // This is the largest signed 64-bit value, so converting the hours to minutes by multiplying
    // by 60 already overflows. The end differs from the start by one minute and the signal is
    // hugely negative, which puts the differences between times to the test as well.
    entry.startHour = "9223372036854775807";
    entry.startMinute = "0";
    entry.endHour = "9223372036854775807";
    entry.endMinute = "1";
    entry.signalHour = "-9223372036854775807";
    entry.signalMinute = "0";
    entry.signalStatus = "1";
    AppendRecord(text, RecordKind::Calendar, 1, CalendarEntryFields(entry));
    RecordIdentities identities;
    const Result<ICalendarExport> exported = ExportICalendar(text, kStamp, "", identities);
    ASSERT_TRUE(exported.Ok()) << exported.Error().message;
    EXPECT_EQ(exported->file.find("DTEND"), std::string::npos) << exported->file;
    EXPECT_EQ(exported->file.find("BEGIN:VALARM"), std::string::npos) << exported->file;
    // The start is still written unchanged, as hour 9223372036854775807 and minute 0, although no
    // standard property can be calculated from it.
    EXPECT_NE(exported->file.find("X-PLENDRA-TIMES:9223372036854775807:0-"), std::string::npos);
}

TEST(ICalendarRoundTrip, AnImportIntoAnEmptyDatabaseGivesTheSameEntriesAndTasks) {
    const DatabaseText source = CalendarDatabase();
    RecordIdentities identities;
    const Result<ICalendarExport> exported = ExportICalendar(source, kStamp, kZone, identities);
    ASSERT_TRUE(exported.Ok());
    // The counter of this folder hands out 101 first. The ten imported records therefore take 101
    // to 110 in place of their old numbers 10 to 19, and the last task must carry 110.
    const CounterFolder folder;
    DatabaseText target = EmptyDatabase();
    const Result<ICalendarImport> imported =
        ImportICalendar(target, exported->file, "cal.ics", folder.Path(), kToday);
    ASSERT_TRUE(imported.Ok()) << imported.Error().message;
    EXPECT_EQ(imported->entries, 6);
    EXPECT_EQ(imported->tasks, 4);
    // The program's own rules are bare frequencies without an interval or other parts, so none of
    // them may be counted as simplified.
    EXPECT_EQ(imported->outcome.approximated, 0);
    // The standard properties cannot give this equality alone: they hold 28 February for the entry
    // stored as 29.02.2027, and they lose the leading zero of "05". The file's additional
    // properties must restore the stored spelling.
    EXPECT_EQ(EntryLines(target), EntryLines(source));
    EXPECT_EQ(TaskLines(target), TaskLines(source));
    // New numbers from the counter; the category and places joined their lists.
    EXPECT_EQ(target.Line(target.Size() - 9 + 1), "110");
    EXPECT_EQ(ReadListBlock(target, ListKind::Categories).Value(), Lines{W("Работа, важное")});
    EXPECT_EQ(ReadListBlock(target, ListKind::Places).Value(), (Lines{W("Офис; 3 этаж"), ""}));
}

// A file as another program would write it, without the X-PLENDRA properties, so the importer has
// to derive each field from the standard ones. The events cover a UTC time with a duration, a time
// in a zone the file defines, and a whole day; the task has a due time that its record has no
// field for.
constexpr std::string_view kForeign =
    "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Other//EN\r\n"
    "BEGIN:VTIMEZONE\r\nTZID:Europe/Berlin\r\nBEGIN:STANDARD\r\nDTSTART:19701025T030000\r\n"
    "TZOFFSETFROM:+0200\r\nTZOFFSETTO:+0100\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\n"
    // UTC 07:00 is 10:00 in Moscow; the alarm 15 minutes before the start.
    "BEGIN:VEVENT\r\nUID:a\r\nDTSTAMP:20260101T000000Z\r\nDTSTART:20260110T070000Z\r\n"
    "DURATION:PT1H30M\r\nSUMMARY:Planning\r\nRRULE:FREQ=WEEKLY;INTERVAL=2\r\n"
    "BEGIN:VALARM\r\nACTION:DISPLAY\r\nDESCRIPTION:x\r\nTRIGGER:-PT15M\r\nEND:VALARM\r\n"
    "END:VEVENT\r\n"
    // 09:00 in Berlin in January is 11:00 in Moscow; no summary, so the description.
    "BEGIN:VEVENT\r\nUID:b\r\nDTSTAMP:20260101T000000Z\r\n"
    "DTSTART;TZID=Europe/Berlin:20260112T090000\r\nDTEND;TZID=Europe/Berlin:20260112T093000\r\n"
    "DESCRIPTION:Line one\\nline two\r\nRRULE:FREQ=MONTHLY;BYMONTHDAY=12\r\nEND:VEVENT\r\n"
    "BEGIN:VEVENT\r\nUID:c\r\nDTSTAMP:20260101T000000Z\r\nDTSTART;VALUE=DATE:20260301\r\n"
    "SUMMARY:Hourly\r\nRRULE:FREQ=HOURLY\r\nEND:VEVENT\r\n"
    "BEGIN:VTODO\r\nUID:d\r\nDTSTAMP:20260101T000000Z\r\nSUMMARY:Task\r\nPRIORITY:3\r\n"
    "DUE:20260401T120000\r\nEND:VTODO\r\n"
    "END:VCALENDAR\r\n";

TEST(ICalendarImport, ReadsOtherProgramsFilesAndCountsApproximatedRecurrences) {
    const CounterFolder folder;
    DatabaseText text = EmptyDatabase();
    const Result<ICalendarImport> imported =
        ImportICalendar(text, kForeign, "cal.ics", folder.Path(), kToday);
    ASSERT_TRUE(imported.Ok()) << imported.Error().message;
    EXPECT_EQ(imported->entries, 3);
    EXPECT_EQ(imported->tasks, 1);
    // The second week step and the hourly rule; the monthly rule on its own day is plain.
    EXPECT_EQ(imported->outcome.approximated, 2);
    const std::vector<CalendarEntry> entries = EntriesOf(text);
    ASSERT_EQ(entries.size(), 3u);
    // 07:00 UTC becomes 10:00 at +03:00, the duration of 1 h 30 min gives the end 11:30, and the
    // alarm 15 minutes earlier gives 9:45. Numbers are stored without leading zeros, hence "1" for
    // January and "0" for the minutes. The interval of two weeks is dropped and a plain weekly
    // repeat remains.
    EXPECT_EQ(Lines({entries[0].day, entries[0].month, entries[0].year, entries[0].startHour,
                     entries[0].startMinute, entries[0].endHour, entries[0].endMinute,
                     entries[0].repeat, entries[0].signalHour, entries[0].signalMinute,
                     entries[0].signalStatus, entries[0].nextDay}),
              Lines({"10", "1", "2026", "10", "0", "11", "30", "w", "9", "45", "1", "10"}));
    // The escaped line break in the description turns into a space, because a text field occupies
    // one stored line. An event without an alarm gets the signal status "0".
    EXPECT_EQ(Lines({entries[1].text, entries[1].startHour, entries[1].endHour,
                     entries[1].endMinute, entries[1].repeat, entries[1].signalStatus}),
              Lines({"Line one line two", "11", "11", "30", "m", "0"}));
    // A whole-day event leaves the hours empty instead of storing midnight. The hourly rule has no
    // equivalent among the repeat letters and becomes daily.
    EXPECT_EQ(Lines({entries[2].startHour, entries[2].endHour, entries[2].repeat}),
              Lines({"", "", "d"}));
    // Priority 3 falls into the first of the program's priority levels, and the 12:00 of the due
    // time is dropped because a task stores just its day.
    EXPECT_EQ(TaskLines(text).at(0), (Lines{kTaskPriorities[0], "Task", "1", "4", "2026", "0"}));
}

// Each record is parsed on its own inside the calendar it lies in: a time zone only that
// calendar defines still applies, whatever wraps the record and however many calendars the file
// holds; a calendar the file never ends gives nothing, as the whole file parsed at once gave.
TEST(ICalendarImport, RecordsParsedOneAtATimeKeepTheirCalendarsTimeZonesAndOrder) {
    // The identifier is not a name from the time zone database, so the definition in the file is
    // the sole source of its +05:00 offset. If a record were parsed without its calendar's
    // VTIMEZONE, the hours checked below would come out differently.
    const std::string zone =
        "BEGIN:VTIMEZONE\r\nTZID:Far East Office\r\nBEGIN:STANDARD\r\n"
        "DTSTART:19700101T000000\r\nTZOFFSETFROM:+0500\r\nTZOFFSETTO:+0500\r\nEND:STANDARD\r\n"
        "END:VTIMEZONE\r\n";
    // The start argument continues directly after the property name, so it has to begin with ";"
    // for a parameter or ":" for a plain value.
    const auto event = [](std::string_view summary, std::string_view start) {
        return "BEGIN:VEVENT\r\nSUMMARY:" + std::string(summary) + "\r\nDTSTART" +
               std::string(start) + "\r\nEND:VEVENT\r\n";
    };
    // The first calendar holds the zone, a direct event and one inside an unknown wrapper
    // component. The second has a floating event and a task, and the third lacks its
    // END:VCALENDAR, so its event must not be imported.
    const std::string file =
        "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:x\r\n" + zone +
        event("first", ";TZID=Far East Office:20260112T090000") + "BEGIN:X-WRAPPER\r\n" +
        event("wrapped", ";TZID=Far East Office:20260113T100000") +
        "END:X-WRAPPER\r\nEND:VCALENDAR\r\n" + "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:y\r\n" +
        event("second", ":20260114T080000") +
        "BEGIN:VTODO\r\nSUMMARY:task\r\nPRIORITY:1\r\nDUE;VALUE=DATE:20260115\r\n"
        "END:VTODO\r\nEND:VCALENDAR\r\n" +
        "BEGIN:VCALENDAR\r\n" + event("never ended", ":20260116T080000");
    const CounterFolder folder;
    DatabaseText text = EmptyDatabase();
    const Result<ICalendarImport> imported =
        ImportICalendar(text, file, "two.ics", folder.Path(), kToday);
    ASSERT_TRUE(imported.Ok()) << imported.Error().message;
    EXPECT_EQ(imported->entries, 3);
    EXPECT_EQ(imported->tasks, 1);
    // 09:00 at +05:00 is 07:00 in Moscow (+03:00); a floating time stays as it is.
    std::vector<Lines> seen;
    // The list keeps the order in which entries are stored, so the comparison also proves that
    // they were appended in file order, across the wrapper and the calendar boundary.
    for (const CalendarEntry& entry : EntriesOf(text)) {
        seen.push_back({entry.text, entry.day, entry.startHour});
    }
    EXPECT_EQ(seen, (std::vector<Lines>{
                        {"first", "12", "7"}, {"wrapped", "13", "8"}, {"second", "14", "8"}}));
    EXPECT_EQ(TasksOf(text).at(0).comment, "task");
}

TEST(ICalendarImport, PassesOverARecordThatFailsListingItsReasonAndImportsTheOthers) {
    // The failing record is named by its kind and its position among records of that kind. The
    // good event comes first in the file, so a bad event is number 2, while a bad task is still
    // task number 1.
    const std::string entry = "запись календаря 2";
    const std::string task = "задача 1";
    const struct {
        std::string_view body;
        std::string record;
        std::string message;
    } cases[] = {
        {"BEGIN:VEVENT\r\nSUMMARY:x\r\nEND:VEVENT\r\n", entry, "Дата введена не полностью."},
        {"BEGIN:VEVENT\r\nSUMMARY:x\r\nDTSTART:20200101T120000\r\nDTEND:20200101T110000\r\n"
         "END:VEVENT\r\n",
         entry, "Времена начала и окончания противоречивы."},
        {"BEGIN:VEVENT\r\nSUMMARY:日本\r\nDTSTART;VALUE=DATE:20200101\r\nEND:VEVENT\r\n", entry,
         "Поле \"Текст\" содержит символы, которые нельзя сохранить: 日本."},
        {"BEGIN:VEVENT\r\nSUMMARY:<todo>\r\nDTSTART;VALUE=DATE:20200101\r\nEND:VEVENT\r\n", entry,
         "Поле \"Текст\" не может совпадать со служебной строкой <todo>."},
        {"BEGIN:VEVENT\r\nSUMMARY:x\r\nLOCATION:</places>\r\nDTSTART;VALUE=DATE:20200101\r\n"
         "END:VEVENT\r\n",
         entry, "Поле \"Место\" не может совпадать со служебной строкой </places>."},
        // An overlong LF (E0 80 8A) and a lead byte without its continuation bytes (E0 40 4A)
        // would split the line; nothing is guessed for them.
        {"BEGIN:VEVENT\r\nSUMMARY:a\xE0\x80\x8A<contact>\r\nDTSTART;VALUE=DATE:20200101\r\n"
         "END:VEVENT\r\n",
         entry, "Поле \"Текст\" содержит неверную последовательность байтов UTF-8."},
        {"BEGIN:VTODO\r\nSUMMARY:a\xE0\x40\x4A<todo>\r\nPRIORITY:1\r\n"
         "DUE;VALUE=DATE:20200101\r\nEND:VTODO\r\n",
         task, "Поле \"Комментарий\" содержит неверную последовательность байтов UTF-8."},
    };
    for (const auto& c : cases) {
        // A good entry first: it is imported.
        const std::string file =
            "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:x\r\nBEGIN:VEVENT\r\nSUMMARY:ok\r\n"
            "DTSTART;VALUE=DATE:20200101\r\nEND:VEVENT\r\n" +
            std::string(c.body) + "END:VCALENDAR\r\n";
        // The folder and the database are created anew for each case, so no record or counter
        // value carries over into the next one.
        const CounterFolder folder;
        DatabaseText text = EmptyDatabase();
        const Lines before = text.Lines().Copy();
        const Result<ICalendarImport> imported =
            ImportICalendar(text, file, "cal.ics", folder.Path(), kToday);
        // One refused record does not make the import fail as a whole: the result is a success and
        // the refusal is found in outcome.passedOver.
        ASSERT_TRUE(imported.Ok()) << c.body;
        // The sum is used because the refused record may be an event or a task; either way just
        // the good event counts.
        EXPECT_EQ(imported->entries + imported->tasks, 1) << c.body;
        ASSERT_EQ(imported->outcome.passedOver.size(), 1u) << c.body;
        EXPECT_EQ(imported->outcome.passedOver[0].record, c.record) << c.body;
        EXPECT_EQ(imported->outcome.passedOver[0].reason, c.message) << c.body;
        EXPECT_EQ(EntriesOf(text).at(0).text, "ok");
        // The report is compared as a whole: a line of counts, the number passed over, then record
        // and reason, with no line break at the end.
        EXPECT_EQ(ICalendarImportText(*imported),
                  "Импортировано записей календаря: 1, задач: 0; добавлено 1, обновлено 0.\n"
                  "Пропущено: 1.\n" +
                      c.record + ": " + c.message);
    }
    // Text without any calendar is treated differently from a bad record: the whole import returns
    // an error and the database keeps its lines.
    const CounterFolder folder;
    DatabaseText text = EmptyDatabase();
    const Lines before = text.Lines().Copy();
    const Result<ICalendarImport> garbage =
        ImportICalendar(text, "hello\r\n", "cal.ics", folder.Path(), kToday);
    ASSERT_FALSE(garbage.Ok());
    EXPECT_EQ(garbage.Error().message, "Файл не является файлом iCalendar.");
    EXPECT_EQ(text.Lines(), before);
}

// A file of components nested count levels deep, an event innermost (the calendar is the
// first level); folded and in small letters where a parser reads them so.
std::string NestedCalendar(std::size_t count) {
    std::string file = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:x\r\n";
    // The calendar is level 1 and the event is level count, so the wrappers fill levels 2 to count
    // - 1. For 16 that makes 14 wrappers.
    for (std::size_t level = 2; level < count; ++level) {
        // Odd levels split the keyword across a folded line, which unfolds to "begin:X-LEVEL". A
        // check that looked for the literal "BEGIN:" would find 10 of 17 levels and let the file
        // through, so the depth must be counted on unfolded lines and without regard to case.
        file += level % 2 == 0 ? "BEGIN:X-LEVEL\r\n" : "be\r\n gin:X-LEVEL\r\n";
    }
    file += "BEGIN:VEVENT\r\nSUMMARY:deep\r\nDTSTART;VALUE=DATE:20200101\r\nEND:VEVENT\r\n";
    for (std::size_t level = 2; level < count; ++level) {
        file += "END:X-LEVEL\r\n";
    }
    return file + "END:VCALENDAR\r\n";
}

// libical frees a parsed file one call per level: a million levels ended the program inside
// the library, so such a file is refused before it is parsed.
TEST(ICalendarImport, AFileNestedDeeperThan16LevelsIsRefusedBeforeItIsParsed) {
    const CounterFolder folder;
    DatabaseText text = EmptyDatabase();
    // The deepest nesting still allowed, to fix the limit from its permitted side.
    const Result<ICalendarImport> sixteen =
        ImportICalendar(text, NestedCalendar(16), "deep.ics", folder.Path(), kToday);
    ASSERT_TRUE(sixteen.Ok()) << sixteen.Error().message;
    EXPECT_EQ(sixteen->entries, 1);
    // Copied after the successful import, so the refused files are compared with a database that
    // already holds one entry.
    const Lines before = text.Lines().Copy();
    // 17 is the first depth refused. The million levels show that the refusal comes early enough,
    // as reaching the library with them would end the test program and not just fail a check.
    for (const std::size_t levels : {std::size_t(17), std::size_t(1'000'000)}) {
        const Result<ICalendarImport> deeper =
            ImportICalendar(text, NestedCalendar(levels), "deep.ics", folder.Path(), kToday);
        ASSERT_FALSE(deeper.Ok()) << levels;
        EXPECT_EQ(deeper.Error().message,
                  "Не удалось импортировать файл deep.ics. Компоненты iCalendar в нем вложены "
                  "друг в друга глубже 16 уровней.");
        EXPECT_EQ(text.Lines(), before);
    }
}

ContactContent FullContact() {
    ContactContent contact;
    contact.mainField = "11";
    // The position of a value decides its field, in the order of the field indexes, and the loop
    // below reads kFieldCount of them. A new contact field therefore needs a value at its own
    // place in this list. Commas, semicolons, a backslash and "#" are included to exercise
    // escaping.
    const char* values[] = {"Иванов",
                            "Пётр",
                            "Сергеевич",
                            "+7 (495) 123-45-67",
                            "8-916-000-00-00#1",
                            "123-45-68",
                            "Москва, ул. Ленина; д. 1",
                            "Тверская 7",
                            "ivanov@example.ru",
                            "www.example.ru/путь",
                            "Заметка с \\ обратной чертой, запятой; и точкой с запятой. "
                            "Очень длинная, чтобы строка сложилась несколько раз по 75 октетов",
                            "ООО «Ромашка»",
                            "Инженер",
                            "123456",
                            "aim",
                            "aol",
                            "yahoo",
                            "101000",
                            "05.03.1980",
                            "доп 1",
                            "доп 2",
                            "Работа"};
    for (std::size_t i = 0; i < contact::kFieldCount; ++i) {
        contact.fields[i] = W(values[i]);
    }
    return contact;
}

// Compares two contact lists in order, by main field and field values. Record numbers play no
// part, since an import assigns new ones. Checking the sizes first is what makes indexing b with
// the positions of a valid.
bool SameContacts(const std::vector<ContactContent>& a, const std::vector<ContactContent>& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].mainField != b[i].mainField || a[i].fields != b[i].fields) {
            return false;
        }
    }
    return true;
}

TEST(VCardRoundTrip, AnImportIntoAnEmptyDatabaseGivesTheSameContacts) {
    DatabaseText source = EmptyDatabase();
    AppendRecord(source, RecordKind::Contact, 7, [] {
        const ContactContent contact = FullContact();
        // A stored contact is its main field followed by the fields in index order, and the sparse
        // contact below is assembled the same way.
        Lines fields{contact.mainField};
        fields.insert(fields.end(), contact.fields.begin(), contact.fields.end());
        return fields;
    }());
    // Only the names, a main-field code none of the eleven, and a birth date not in ISO form.
    ContactContent sparse;
    sparse.mainField = "3";
    sparse.Field(contact::kSurname) = "Smith";
    sparse.Field(contact::kFirstName) = "Ann";
    sparse.Field(contact::kBirthDate) = "5.3..1980.";
    // Typed with its scheme, which the URL keeps; the stored text comes back whole.
    sparse.Field(contact::kWebAddress) = "http://typed.example";
    Lines fields{sparse.mainField};
    fields.insert(fields.end(), sparse.fields.begin(), sparse.fields.end());
    AppendRecord(source, RecordKind::Contact, 8, fields);

    RecordIdentities identities;
    const std::string vcf = ExportVCards(source, identities);
    EXPECT_NE(vcf.find("UID:" + identities.UidOf(RecordKind::Contact, 7).value() + "\r\n"),
              std::string::npos);
    for (const char* expected :
         {"BEGIN:VCARD\r\nVERSION:3.0\r\nUID:", "N:Иванов;Пётр;Сергеевич;;\r\n",
          "FN:Иванов Пётр Сергеевич\r\n", "TEL;TYPE=CELL:8-916-000-00-00#1\r\n",
          "TEL;TYPE=FAX:123-45-68\r\n",
          "ADR;TYPE=HOME:;;Москва\\, ул. Ленина\\; д. 1;;;101000;\r\n",
          "URL:http://www.example.ru/путь\r\n", "URL:http://typed.example\r\n",
          "X-PLENDRA-WEB-ADDRESS:http://typed.example\r\n", "BDAY:1980-03-05\r\n",
          "CATEGORIES:Работа\r\n", "X-PLENDRA-MAIN-FIELD:11\r\n", "X-ICQ:123456\r\n"}) {
        EXPECT_NE(vcf.find(expected), std::string::npos) << expected << "\n" << vcf;
    }
    // Folded at 75 octets without splitting a character.
    std::size_t from = 0;
    int folds = 0;
    while (from < vcf.size()) {
        // Each round takes one physical line up to its CRLF. Text left over without a line ending
        // would end the test here.
        const std::size_t end = vcf.find("\r\n", from);
        ASSERT_NE(end, std::string::npos);
        // The length is counted in bytes and leaves out the CRLF; a Cyrillic letter takes two of
        // the 75.
        EXPECT_LE(end - from, 75u);
        if (vcf[from] == ' ') {
            ++folds;
            // A leading space marks a continuation line. The byte after it must not have the form
            // 10xxxxxx: if "П" (D0 9F) were split, 9F & C0 would give 80 and fail.
            EXPECT_NE(static_cast<unsigned char>(vcf[from + 1]) & 0xC0, 0x80);
        }
        from = end + 2;
    }
    // Guards against an empty test: without folds the check on split characters would not have
    // run.
    EXPECT_GT(folds, 1);

    const CounterFolder folder;
    DatabaseText target = EmptyDatabase();
    const Result<VCardImport> imported = ImportVCards(target, vcf, "cards.vcf", folder.Path());
    ASSERT_TRUE(imported.Ok()) << imported.Error().message;
    EXPECT_EQ(imported->contacts, 2);
    EXPECT_TRUE(SameContacts(ContactsOf(target), ContactsOf(source)));
    // The group arrives through CATEGORIES and joins the group list of the target. The sparse
    // contact has no group and must not add an empty name.
    EXPECT_EQ(GroupNames(target), Lines{W("Работа")});
}

// The second line of defence: a counter set back (a restored file) hands out a number a
// record already has; the import that would write it is refused, whatever the door let in.
TEST(VCardImport, ACardThatWouldReuseARecordNumberIsRefusedAsUnsafe) {
    const CounterFolder folder;  // the next number is 101
    DatabaseText text = EmptyDatabase();
    // The record holding number 101 is a link and not a contact, so the check for a number in use
    // has to look across record kinds.
    AppendRecord(text, RecordKind::Link, 101, {"a", "b", "c", "d"});
    const Lines before = text.Lines().Copy();
    // The import runs inside a change that is undone straight afterwards, so the comparison at the
    // end looks at the database after the undo. UndoChange has to come before that comparison.
    text.BeginChange();
    const Result<VCardImport> imported = ImportVCards(
        text, "BEGIN:VCARD\r\nN:Good;One\r\nEND:VCARD\r\n", "cards.vcf", folder.Path());
    text.UndoChange();
    ASSERT_FALSE(imported.Ok());
    // The line in the message is where the link record lies in this database. It depends on the
    // layout that EmptyDatabase produces, so a change there moves the 69.
    EXPECT_EQ(imported.Error().message,
              "Содержимое файла cards.vcf не удалось безопасно импортировать: номер записи 101 "
              "уже занят записью в строке 69.");
    EXPECT_EQ(text.Lines(), before);
}

TEST(VCardImport, ReadsTheUsualLinesOfOtherPrograms) {
    // The first card starts with a byte order mark, which must not hide its BEGIN line. Its name
    // is quoted-printable with a soft break: the "=" at the line end joins the next line although
    // that one has no leading space. Types appear both bare (TEL;CELL) and as TYPE=, and two
    // e-mail lines carry group prefixes. The second card ends its lines with a bare line feed.
    const std::string file =
        "\xEF\xBB\xBF"
        "BEGIN:VCARD\r\nVERSION:2.1\r\nN;CHARSET=UTF-8;ENCODING=QUOTED-PRINTABLE:=D0=9F=D0=B5="
        "\r\n=D1=82=D1=80=D0=BE=D0=B2;Ivan;;;\r\nTEL;CELL:+7 900\r\nTEL;HOME;VOICE:111\r\n"
        "TEL;WORK;VOICE:222\r\nitem1.EMAIL;type=INTERNET:a@b.c\r\nitem2.EMAIL:d@e.f\r\n"
        "ADR;TYPE=WORK:;;Street 1;Town;;12345;Land\r\nURL:http://site.example\r\n"
        "NOTE:multi\r\n line\\nnote\r\nBDAY:19991231\r\nORG:Firm;Dept\r\nEND:VCARD\r\n"
        "BEGIN:VCARD\nVERSION:4.0\nN:Doe;Jane\nCATEGORIES:Friends,Work\nEND:VCARD\n";
    const CounterFolder folder;
    DatabaseText text = EmptyDatabase();
    const Result<VCardImport> imported = ImportVCards(text, file, "cards.vcf", folder.Path());
    ASSERT_TRUE(imported.Ok()) << imported.Error().message;
    EXPECT_EQ(imported->contacts, 2);
    const std::vector<ContactContent> contacts = ContactsOf(text);
    const ContactContent& first = contacts.at(0);
    using namespace contact;
    EXPECT_EQ(first.Field(kSurname), W("Петров"));
    EXPECT_EQ(first.Field(kMobile), "+7 900");
    // Two numbers that map to the same field are joined with a comma and a space in file order,
    // and the e-mail addresses are treated alike.
    EXPECT_EQ(first.Field(kTelephone), "111, 222");
    EXPECT_EQ(first.Field(kEmail), "a@b.c, d@e.f");
    // The filled address parts are joined and the empty ones leave no stray commas. The postal
    // code 12345 is taken out and stored in the index field.
    EXPECT_EQ(first.Field(kWorkAddress), "Street 1, Town, Land");
    EXPECT_EQ(first.Field(kIndex), "12345");
    EXPECT_EQ(first.Field(kWebAddress), "site.example");
    // Unfolding removes the line break together with the one space after it, giving "multiline",
    // while the escaped \n is part of the value and becomes a space.
    EXPECT_EQ(first.Field(kNote), "multiline note");
    EXPECT_EQ(first.Field(kBirthDate), "31.12.1999");
    EXPECT_EQ(first.Field(kOrganisation), "Firm, Dept");
    // The card has no X-PLENDRA-MAIN-FIELD line, so this code is chosen by the import.
    EXPECT_EQ(first.mainField, "6");
    // A contact has one group, so the first of "Friends,Work" is taken and "Work" does not reach
    // the group list either.
    EXPECT_EQ(contacts.at(1).Field(kGroup), "Friends");
    EXPECT_EQ(GroupNames(text), Lines{"Friends"});
}

TEST(VCardImport, PassesOverACardThatFailsListingItsReasonAndImportsTheOthers) {
    // Each card is refused for one reason. Of the byte sequences, ED A0 80 would encode the
    // surrogate D800 and F4 90 80 80 the value 110000 hex, just above the last Unicode character
    // 10FFFF; UTF-8 allows neither. The literal is split before "55" because a hexadecimal escape
    // takes in the hex digits that follow, so \x4A55 would be read as one escape.
    const struct {
        std::string card;
        std::string message;
    } cases[] = {
        {"FN:\r\nN:;;;;", "Не введены имя или фамилия!"},
        {"N:Petrov;Ivan;;;\r\nBDAY:1980-13-01", "Дата рождения задана неправильно."},
        {"N:Petrov;Ivan;;;\r\nX-PLENDRA-BIRTHDAY:1.1.1980",
         "Дата рождения задана неправильно. Формат: ДД.ММ.ГГГГ"},
        {"N:Petrov;Ivan;;;\r\nCATEGORIES:</groups>",
         "Поле \"Группа\" не может совпадать со служебной строкой </groups>."},
        {"N:Petrov;Ivan;;;\r\nORG:</contact>",
         "Поле \"Организация\" не может совпадать со служебной строкой </contact>."},
        // The bytes E0 40 4A are no UTF-8 (a lead byte whose continuation bytes are missing);
        // decoded loosely they were a line feed, and the card brought a link block along.
        {"N:Petrov;Ivan;;;\r\nNOTE:hello\xE0\x40\x4A<link>\xE0\x40\x4A"
         "55",
         "Поле \"Заметка\" содержит неверную последовательность байтов UTF-8."},
        {"N:Petrov;Ivan\xED\xA0\x80;;;",
         "Поле \"Имя\" содержит неверную последовательность байтов UTF-8."},
        {"N:Petrov;Ivan;;;\r\nTITLE:\xF4\x90\x80\x80",
         "Поле \"Должность\" содержит неверную последовательность байтов UTF-8."},
        {"N;CHARSET=ISO-8859-5:\xBF\xD5\xE2\xE0\xDE\xD2;Ivan;;;",
         "Кодировка ISO-8859-5 не поддерживается."},
    };
    for (const auto& c : cases) {
        // The good card stands first, so the refused one is contact 2, and the import must keep
        // what it accepted before the failure.
        const std::string file =
            "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Good;One;;;\r\nEND:VCARD\r\n"
            "BEGIN:VCARD\r\nVERSION:3.0\r\n" +
            c.card + "\r\nEND:VCARD\r\n";
        const CounterFolder folder;
        DatabaseText text = EmptyDatabase();
        const Result<VCardImport> imported = ImportVCards(text, file, "cards.vcf", folder.Path());
        // A refused card still gives a successful result; its label and reason are found in the
        // list of passed-over records.
        ASSERT_TRUE(imported.Ok()) << c.card;
        EXPECT_EQ(imported->contacts, 1) << c.card;
        ASSERT_EQ(imported->outcome.passedOver.size(), 1u) << c.card;
        EXPECT_EQ(imported->outcome.passedOver[0].record, "контакт 2");
        EXPECT_EQ(imported->outcome.passedOver[0].reason, c.message) << c.card;
        EXPECT_EQ(ContactsOf(text).at(0).Field(contact::kSurname), "Good");
    }
    // A file without a single card is an error for the whole import, unlike a file whose cards are
    // refused one by one.
    const CounterFolder folder;
    DatabaseText text = EmptyDatabase();
    const Result<VCardImport> none =
        ImportVCards(text, "BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n", "cards.vcf", folder.Path());
    ASSERT_FALSE(none.Ok());
    EXPECT_EQ(none.Error().message, "Файл не содержит ни одного контакта vCard.");
}

}  // namespace
}  // namespace plendra
