/*
 * Turns stored calendar entries and tasks into iCalendar text, one component at a time.
 * ExportICalendar drives an ICalendarWriter: the head first, then the entries, then the tasks,
 * then the closing line, with the count of corrected dates read last. Each record is built as a
 * libical component, its texts converted to UTF-8, serialised to a string and freed before the
 * next one. The outer calendar lines are plain strings, so no libical tree of the whole file is
 * held. The exact stored texts travel beside the standard properties, which may hold an adjusted
 * value or be absent.
 */
#include "exchange/icalendar.h"

#include "calendar/calendar_entry.h"
#include "exchange/exchange_text.h"
#include "exchange/icalendar_properties.h"
#include "exchange/vcard_lines.h"
#include "records/record_reading.h"
#include "records/task_records.h"
#include "storage/cp1251_text.h"
#include "storage/integer_text.h"

#include <cstdlib>
#include <limits>
#include <optional>

namespace plendra {

using namespace ical;

namespace {

// Stored texts are in code page 1251 while the exported file is UTF-8, so a stored text is
// converted before it is handed to libical.
std::string Utf8(const std::string& cp1251) {
    return Cp1251ToUtf8(cp1251);
}

// The name is set separately because libical creates an X property from its value alone. The
// component owns the property once it is added, so nothing is freed here.
void AddX(icalcomponent* component, const char* name, const std::string& valueUtf8) {
    icalproperty* property = icalproperty_new_x(valueUtf8.c_str());
    icalproperty_set_x_name(property, name);
    icalcomponent_add_property(component, property);
}

// An empty line counts as "not given" and is not parsed. Callers treat that and text that is no
// number alike: the property that depends on it is left out.
std::optional<long long> NumberOf(const std::string& line) {
    return line.empty() ? std::nullopt : TryParseInteger(line);
}

// The UTC zone together with is_date 0 makes libical write a date-time with a trailing Z.
icaltimetype StampOf(const UtcStamp& stamp) {
    icaltimetype time = icaltime_null_time();
    time.year = stamp.year;
    time.month = stamp.month;
    time.day = stamp.day;
    time.hour = stamp.hour;
    time.minute = stamp.minute;
    time.second = stamp.second;
    time.is_date = 0;
    time.zone = icaltimezone_get_utc_timezone();
    return time;
}

// Repeat::None has no frequency. Event asks only for the other values, so the return after the
// switch is never reached from there.
icalrecurrencetype_frequency FrequencyOf(Repeat repeat) {
    switch (repeat) {
        case Repeat::Daily:
            return ICAL_DAILY_RECURRENCE;
        case Repeat::Weekly:
            return ICAL_WEEKLY_RECURRENCE;
        case Repeat::Monthly:
            return ICAL_MONTHLY_RECURRENCE;
        case Repeat::Yearly:
            return ICAL_YEARLY_RECURRENCE;
        case Repeat::None:
            break;
    }
    return ICAL_NO_RECURRENCE;
}

// The minutes from midnight of a stored time; none when they do not fit 64 bits, as numbers a
// hand-edited file holds may not.
std::optional<long long> MinutesOf(long long hour, long long minute) {
    // 9 and 30 give 540 and then 570. Both steps are checked, since signed overflow would be
    // undefined behaviour.
    long long minutes = 0;
    if (__builtin_mul_overflow(hour, 60, &minutes) ||
        __builtin_add_overflow(minutes, minute, &minutes)) {
        return std::nullopt;
    }
    return minutes;
}

// The seconds from the start to the signal that an alarm's trigger says; none when either is
// none or the trigger does not fit libical's int (no alarm is written then).
std::optional<long long> TriggerSeconds(std::optional<long long> start,
                                        std::optional<long long> signal) {
    long long minutes = 0;
    long long seconds = 0;
    // The tests run left to right, so both values are known to exist before they are read. A start
    // of 570 and a signal at 555 give -15 minutes, so -900 seconds: negative means before the
    // start. The lowest int is refused too, because its positive counterpart does not fit an int
    // and a duration keeps its sign apart from its size.
    if (!start || !signal || __builtin_sub_overflow(*signal, *start, &minutes) ||
        __builtin_mul_overflow(minutes, 60, &seconds) ||
        seconds <= std::numeric_limits<int>::min() || seconds > std::numeric_limits<int>::max()) {
        return std::nullopt;
    }
    return seconds;
}

// The _r form of the libical call hands over memory that the caller must free, so the text is
// copied first. A null result becomes an empty string, and freeing null does nothing.
std::string AsText(icalcomponent* component) {
    char* text = icalcomponent_as_ical_string_r(component);
    std::string result = text ? text : "";
    std::free(text);
    return result;
}

}  // namespace

// The components of one export: the dates it gave another value than stored, and the zone its
// times are in.
class CalendarWriter {
  public:
    // The stamp and the identities are kept by reference and must outlive this object; the zone is
    // its own copy.
    CalendarWriter(const UtcStamp& stamp, std::string zone, RecordIdentities& identities)
        : stamp_(stamp), zone_(std::move(zone)), identities_(identities) {}

    int CorrectedDates() const { return corrected_; }

    // The zone's VTIMEZONE under its own name (libical's copy carries a prefix of its own
    // before the name, which other programs do not take for the zone).
    std::string TimeZone() const {
        // Without a zone the times are written floating, so there is no zone to describe.
        if (zone_.empty()) {
            return {};
        }
        // The built-in zone belongs to libical and is shared, so the name is changed on a clone
        // that this function owns.
        Component zone(icalcomponent_new_clone(
            icaltimezone_get_component(icaltimezone_get_builtin_timezone(zone_.c_str()))));
        icalproperty* id = icalcomponent_get_first_property(zone.get(), ICAL_TZID_PROPERTY);
        // This must be the same text that Zoned puts into the TZID parameter, or the times would
        // refer to a zone the file does not define.
        icalproperty_set_tzid(id, zone_.c_str());
        return AsText(zone.get());
    }

    // Builds the VEVENT in the order date, times, texts, repeat, stored texts, alarm, and adds the
    // category to the finished text. A date that cannot be read returns its error before a
    // component is made or a UID asked for.
    Result<std::string> Event(const CalendarEntry& entry) {
        const Result<CalendarDay> stored = EntryDate(entry);
        if (!stored) {
            return stored.Error();
        }
        const CalendarDay date = Existing(*stored);
        Component event(icalcomponent_new_vevent());
        icalcomponent* e = event.get();
        icalcomponent_add_property(
            e, icalproperty_new_uid(
                   ExportedUid(identities_, RecordKind::Calendar, entry.number).c_str()));
        icalcomponent_add_property(e, icalproperty_new_dtstamp(StampOf(stamp_)));
        const std::optional<long long> startHour = NumberOf(entry.startHour);
        const std::optional<long long> startMinute = NumberOf(entry.startMinute);
        const std::optional<long long> endHour = NumberOf(entry.endHour);
        const std::optional<long long> endMinute = NumberOf(entry.endMinute);
        // Both parts are needed: an hour without a minute makes the entry date-only, as does a
        // missing hour.
        const bool timed = startHour && startMinute;
        if (timed) {
            const std::optional<long long> start = MinutesOf(*startHour, *startMinute);
            icalcomponent_add_property(
                e, Zoned(icalproperty_new_dtstart(DateTime(date, *startHour, *startMinute))));
            // An end must come later than the start; an equal or earlier one, and an end
            // without a start, travel in the program's own property only.
            const std::optional<long long> end =
                endHour && endMinute ? MinutesOf(*endHour, *endMinute) : std::nullopt;
            // Start and end share one date, so they compare as minutes of the day. 9:30 to 10:15
            // is 570 against 615 and gets a DTEND; 23:00 to 1:00 is 1380 against 60 and gets none.
            if (start && end && *end > *start) {
                icalcomponent_add_property(
                    e, Zoned(icalproperty_new_dtend(DateTime(date, *endHour, *endMinute))));
            }
        } else {
            icalcomponent_add_property(e, icalproperty_new_dtstart(Date(date)));
        }
        icalcomponent_add_property(e, icalproperty_new_summary(Utf8(entry.text).c_str()));
        if (!entry.place.empty()) {
            icalcomponent_add_property(e, icalproperty_new_location(Utf8(entry.place).c_str()));
        }
        // A code that RepeatOfCode does not know gets no RRULE, just like an entry without a
        // repeat.
        if (const std::optional<Repeat> repeat = RepeatOfCode(entry.repeat);
            repeat && *repeat != Repeat::None) {
            icalrecurrencetype rule;
            // The rule is a plain struct, so it must be cleared before use or its other fields
            // would hold leftover values. Only the frequency is set, which leaves the repeat
            // without an end.
            icalrecurrencetype_clear(&rule);
            rule.freq = FrequencyOf(*repeat);
            icalcomponent_add_property(e, icalproperty_new_rrule(rule));
        }
        // Taken from the entry and not from the corrected date: a stored 31.04 has a DTSTART of 30
        // April but keeps 31.04 here.
        AddX(e, kDateProperty, Utf8(entry.day + "." + entry.month + "." + entry.year));
        // Written for every entry, with the separators in place even when parts are empty: an
        // entry without times gives ":-:".
        AddX(e, kTimesProperty,
             Utf8(entry.startHour + ":" + entry.startMinute + "-" + entry.endHour + ":" +
                  entry.endMinute));
        AddX(e, kSignalTimeProperty, Utf8(entry.signalHour + ":" + entry.signalMinute));
        AddX(e, kSignalProperty, Utf8(entry.signalStatus));
        AddX(e, kNextSignalProperty,
             Utf8(entry.nextDay + "." + entry.nextMonth + "." + entry.nextYear));
        const std::optional<long long> signalHour = NumberOf(entry.signalHour);
        const std::optional<long long> signalMinute = NumberOf(entry.signalMinute);
        // Relative to the start, so the alarm comes with every occurrence; a date-only start is
        // the beginning of the day.
        const std::optional<long long> seconds =
            entry.signalStatus == kSignalOn && signalHour && signalMinute
                ? TriggerSeconds(
                      timed ? MinutesOf(*startHour, *startMinute) : std::optional<long long>(0),
                      MinutesOf(*signalHour, *signalMinute))
                : std::nullopt;
        // With a start at 9:30, a signal at 9:15 gives -900. On a date-only entry a signal at 8:00
        // gives 28800, counted from midnight.
        if (seconds) {
            icaltriggertype trigger;
            // A null time tells libical to write the trigger as a duration. TriggerSeconds has
            // kept the value within int, so the cast below loses nothing.
            trigger.time = icaltime_null_time();
            trigger.duration = icaldurationtype_from_int(int(*seconds));
            icalcomponent* alarm = icalcomponent_new_valarm();
            icalcomponent_add_property(alarm, icalproperty_new_action(ICAL_ACTION_DISPLAY));
            icalcomponent_add_property(alarm, icalproperty_new_trigger(trigger));
            // iCalendar requires a DESCRIPTION in a DISPLAY alarm, so the entry's text is given
            // again.
            icalcomponent_add_property(alarm,
                                       icalproperty_new_description(Utf8(entry.text).c_str()));
            icalcomponent_add_component(e, alarm);
        }
        return WithCategories(AsText(e), entry.category);
    }

    // Unlike Event this cannot return an error: a due date with a part that is no number simply
    // leaves DUE out, and its stored text still goes along in kDueProperty.
    std::string Todo(const std::string& number, const TaskContent& task) {
        Component todo(icalcomponent_new_vtodo());
        icalcomponent* t = todo.get();
        icalcomponent_add_property(
            t, icalproperty_new_uid(ExportedUid(identities_, RecordKind::Task, number).c_str()));
        icalcomponent_add_property(t, icalproperty_new_dtstamp(StampOf(stamp_)));
        icalcomponent_add_property(t, icalproperty_new_summary(Utf8(task.comment).c_str()));
        const std::optional<long long> day = NumberOf(task.day);
        const std::optional<long long> month = NumberOf(task.month);
        const std::optional<long long> year = NumberOf(task.year);
        if (day && month && year) {
            icalcomponent_add_property(t,
                                       icalproperty_new_due(Date(Existing({*day, *month, *year}))));
        }
        // The index selects the iCalendar value from kPriorityValues; a priority without an index
        // gets no PRIORITY.
        if (const std::optional<int> priority = TaskPriorityIndex(task.priority)) {
            icalcomponent_add_property(t, icalproperty_new_priority(kPriorityValues[*priority]));
        }
        // Any stored value other than "1", an empty one included, counts as not done.
        icalcomponent_add_property(
            t, icalproperty_new_status(task.done == "1" ? ICAL_STATUS_COMPLETED
                                                        : ICAL_STATUS_NEEDSACTION));
        AddX(t, kDueProperty, Utf8(task.day + "." + task.month + "." + task.year));
        return AsText(t);
    }

  private:
    CalendarDay Existing(CalendarDay stored) {
        const CalendarDay day = ExistingDay(stored);
        corrected_ += day == stored ? 0 : 1;
        return day;
    }

    static icaltimetype Date(const CalendarDay& day) {
        icaltimetype time = icaltime_null_date();
        time.year = int(day.year);
        time.month = int(day.month);
        time.day = int(day.day);
        return time;
    }

    // Date returns a value marked as date-only, so the mark has to be cleared or the time would
    // not be written. No zone is set here; Zoned adds it as a parameter of the property.
    static icaltimetype DateTime(const CalendarDay& day, long long hour, long long minute) {
        icaltimetype time = Date(day);
        time.is_date = 0;
        time.hour = int(hour);
        time.minute = int(minute);
        time.second = 0;
        return time;
    }

    // A local time of the program in the zone the export names; floating without one.
    icalproperty* Zoned(icalproperty* property) const {
        if (!zone_.empty()) {
            icalproperty_add_parameter(property, icalparameter_new_tzid(zone_.c_str()));
        }
        return property;
    }

    // The component's text with the category as CATEGORIES after its first line. The line is
    // written here: libical writes a comma of the value bare, which every reader takes for a
    // second category.
    static std::string WithCategories(std::string component, const std::string& category) {
        if (category.empty()) {
            return component;
        }
        // The position just past the first line feed: after "BEGIN:VEVENT" and CR LF that is 14,
        // so the new line becomes the first property of the event.
        const std::size_t firstLineEnd = component.find('\n') + 1;
        component.insert(firstLineEnd,
                         FoldedVCardLine("CATEGORIES", EscapeVCardText(Utf8(category))));
        return component;
    }

    // Refers to the stamp_ of the ICalendarWriter that owns this object.
    const UtcStamp& stamp_;
    const std::string zone_;
    RecordIdentities& identities_;
    int corrected_ = 0;
};

// The inner writer refers to the member stamp_ and not to the argument, so the caller's stamp may
// go away. This relies on stamp_ being declared before writer_, and on the class not being
// copyable.
ICalendarWriter::ICalendarWriter(const UtcStamp& stamp, std::string_view zone,
                                 RecordIdentities& identities)
    : stamp_(stamp),
      writer_(std::make_unique<CalendarWriter>(stamp_, std::string(zone), identities)) {}

// Defined here because the unique_ptr needs the complete CalendarWriter to delete it, and the
// header only declares that class.
ICalendarWriter::~ICalendarWriter() = default;

// Must be the first text of the file. These lines are written by hand, so they carry their own CR
// LF.
std::string ICalendarWriter::Start() const {
    return "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Plendra//Plendra 2.2//RU\r\n" +
           writer_->TimeZone();
}

Result<std::string> ICalendarWriter::Event(const CalendarEntry& entry) {
    return writer_->Event(entry);
}

std::string ICalendarWriter::Todo(const std::string& number, const TaskContent& task) {
    return writer_->Todo(number, task);
}

std::string ICalendarWriter::End() {
    return "END:VCALENDAR\r\n";
}

int ICalendarWriter::CorrectedDates() const {
    return writer_->CorrectedDates();
}

Result<ICalendarExport> ExportICalendar(const DatabaseText& text, const UtcStamp& stamp,
                                        std::string_view zone, RecordIdentities& identities) {
    ICalendarWriter writer(stamp, zone, identities);
    ICalendarExport exported;
    std::string& file = exported.file;
    file = writer.Start();
    std::optional<Error> failure;
    ForEachCalendarEntry(text, [&](std::size_t, const CalendarEntry& entry) {
        // The visitor returns nothing and so does not end the walk itself; after the first error
        // the remaining entries are passed over, and that error is the one reported.
        if (failure) {
            return;
        }
        const Result<std::string> event = writer.Event(entry);
        if (!event) {
            failure = event.Error();
            return;
        }
        file += *event;
    });
    // Checked before the tasks are read, so a failed export returns the error alone and no partial
    // file.
    if (failure) {
        return *failure;
    }
    ForEachWholeRecord(text, RecordKind::Task, [&](std::size_t tagLine, std::size_t) {
        // The line after the record's tag is passed as its number, from which the UID is found.
        file += writer.Todo(text.Line(tagLine + 1), ReadTask(text, tagLine));
    });
    file += ICalendarWriter::End();
    exported.correctedDates = writer.CorrectedDates();
    return exported;
}

}  // namespace plendra
