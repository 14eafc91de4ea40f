#include "exchange/icalendar.h"

#include "calendar/calendar_entry.h"
#include "exchange/icalendar_properties.h"
#include "records/record_reading.h"
#include "records/task_records.h"
#include "storage/cp1251_text.h"
#include "storage/integer_text.h"

#include <libical/ical.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace plendra {

using namespace ical;

namespace {

void AddX(icalcomponent* component, const char* name, const std::string& valueUtf8) {
    icalproperty* property = icalproperty_new_x(valueUtf8.c_str());
    icalproperty_set_x_name(property, name);
    icalcomponent_add_property(component, property);
}

std::optional<long long> NumberOf(const std::string& line) {
    return line.empty() ? std::nullopt : TryParseInteger(line);
}

icaltimetype DateOf(const CalendarDay& day) {
    icaltimetype time = icaltime_null_date();
    time.year = int(day.year);
    time.month = int(day.month);
    time.day = int(day.day);
    return time;
}

icaltimetype DateTimeOf(const CalendarDay& day, long long hour, long long minute) {
    icaltimetype time = icaltime_null_time();
    time.year = int(day.year);
    time.month = int(day.month);
    time.day = int(day.day);
    time.hour = int(hour);
    time.minute = int(minute);
    time.is_date = 0;
    return time;
}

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

std::string Utf8(const std::string& cp1251) {
    return Cp1251ToUtf8(cp1251);
}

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

Result<icalcomponent*> EventOf(const CalendarEntry& entry, const UtcStamp& stamp) {
    const Result<CalendarDay> date = EntryDate(entry);
    if (!date) {
        return date.Error();
    }
    Component event(icalcomponent_new_vevent());
    icalcomponent* e = event.get();
    icalcomponent_add_property(e, icalproperty_new_uid(CalendarEntryUid(entry.number).c_str()));
    icalcomponent_add_property(e, icalproperty_new_dtstamp(StampOf(stamp)));
    const std::optional<long long> startHour = NumberOf(entry.startHour);
    const std::optional<long long> startMinute = NumberOf(entry.startMinute);
    const std::optional<long long> endHour = NumberOf(entry.endHour);
    const std::optional<long long> endMinute = NumberOf(entry.endMinute);
    const bool timed = startHour && startMinute;
    icalcomponent_add_property(
        e, icalproperty_new_dtstart(timed ? DateTimeOf(*date, *startHour, *startMinute)
                                          : DateOf(*date)));
    // An end of another value type than the start would break the event; an end without a
    // start travels in the program's own property only.
    if (timed && endHour && endMinute) {
        icalcomponent_add_property(e,
                                   icalproperty_new_dtend(DateTimeOf(*date, *endHour, *endMinute)));
    }
    icalcomponent_add_property(e, icalproperty_new_summary(Utf8(entry.text).c_str()));
    if (!entry.category.empty()) {
        icalcomponent_add_property(e, icalproperty_new_categories(Utf8(entry.category).c_str()));
        AddX(e, kCategoryProperty, Utf8(entry.category));
    }
    if (!entry.place.empty()) {
        icalcomponent_add_property(e, icalproperty_new_location(Utf8(entry.place).c_str()));
    }
    if (const std::optional<Repeat> repeat = RepeatOfCode(entry.repeat);
        repeat && *repeat != Repeat::None) {
        icalrecurrencetype rule;
        icalrecurrencetype_clear(&rule);
        rule.freq = FrequencyOf(*repeat);
        icalcomponent_add_property(e, icalproperty_new_rrule(rule));
    }
    const std::optional<long long> signalHour = NumberOf(entry.signalHour);
    const std::optional<long long> signalMinute = NumberOf(entry.signalMinute);
    if (entry.signalStatus == kSignalOn && signalHour && signalMinute) {
        // Relative to the start, so the alarm comes with every occurrence; a date-only start
        // is the beginning of the day.
        const long long start = timed ? *startHour * 60 + *startMinute : 0;
        const long long signal = *signalHour * 60 + *signalMinute;
        icaltriggertype trigger;
        trigger.time = icaltime_null_time();
        trigger.duration = icaldurationtype_from_int(int((signal - start) * 60));
        icalcomponent* alarm = icalcomponent_new_valarm();
        icalcomponent_add_property(alarm, icalproperty_new_action(ICAL_ACTION_DISPLAY));
        icalcomponent_add_property(alarm, icalproperty_new_trigger(trigger));
        icalcomponent_add_property(alarm, icalproperty_new_description(Utf8(entry.text).c_str()));
        icalcomponent_add_component(e, alarm);
    }
    AddX(e, kDateProperty, Utf8(entry.day + "." + entry.month + "." + entry.year));
    AddX(e, kTimesProperty,
         Utf8(entry.startHour + ":" + entry.startMinute + "-" + entry.endHour + ":" +
              entry.endMinute));
    AddX(e, kSignalTimeProperty, Utf8(entry.signalHour + ":" + entry.signalMinute));
    AddX(e, kSignalProperty, Utf8(entry.signalStatus));
    AddX(e, kNextSignalProperty,
         Utf8(entry.nextDay + "." + entry.nextMonth + "." + entry.nextYear));
    return event.release();
}

icalcomponent* TodoOf(const std::string& number, const TaskContent& task, const UtcStamp& stamp) {
    icalcomponent* todo = icalcomponent_new_vtodo();
    icalcomponent_add_property(todo, icalproperty_new_uid(TaskUid(number).c_str()));
    icalcomponent_add_property(todo, icalproperty_new_dtstamp(StampOf(stamp)));
    icalcomponent_add_property(todo, icalproperty_new_summary(Utf8(task.comment).c_str()));
    const std::optional<long long> day = NumberOf(task.day);
    const std::optional<long long> month = NumberOf(task.month);
    const std::optional<long long> year = NumberOf(task.year);
    if (day && month && year) {
        icalcomponent_add_property(todo, icalproperty_new_due(DateOf({*day, *month, *year})));
    }
    if (const std::optional<int> priority = TaskPriorityIndex(task.priority)) {
        icalcomponent_add_property(todo, icalproperty_new_priority(kPriorityValues[*priority]));
    }
    icalcomponent_add_property(todo,
                               icalproperty_new_status(task.done == "1" ? ICAL_STATUS_COMPLETED
                                                                        : ICAL_STATUS_NEEDSACTION));
    AddX(todo, kDueProperty, Utf8(task.day + "." + task.month + "." + task.year));
    return todo;
}

std::string AsText(icalcomponent* component) {
    char* text = icalcomponent_as_ical_string_r(component);
    std::string result = text ? text : "";
    std::free(text);
    return result;
}

}  // namespace

std::string CalendarEntryUid(std::string_view number) {
    return "plendra-calendar-" + std::string(number);
}

std::string TaskUid(std::string_view number) {
    return "plendra-todo-" + std::string(number);
}

Result<std::string> ExportICalendar(const DatabaseText& text, const UtcStamp& stamp) {
    Component calendar(icalcomponent_new_vcalendar());
    icalcomponent_add_property(calendar.get(), icalproperty_new_version("2.0"));
    icalcomponent_add_property(calendar.get(),
                               icalproperty_new_prodid("-//Plendra//Plendra 2.2//RU"));
    std::optional<Error> failure;
    ForEachCalendarEntry(text, [&](std::size_t, const CalendarEntry& entry) {
        if (failure) {
            return;
        }
        const Result<icalcomponent*> event = EventOf(entry, stamp);
        if (!event) {
            failure = event.Error();
            return;
        }
        icalcomponent_add_component(calendar.get(), *event);
    });
    if (failure) {
        return *failure;
    }
    ForEachWholeRecord(text, RecordKind::Task, [&](std::size_t tagLine, std::size_t) {
        icalcomponent_add_component(calendar.get(),
                                    TodoOf(text.Line(tagLine + 1), ReadTask(text, tagLine), stamp));
    });
    return AsText(calendar.get());
}
}  // namespace plendra
