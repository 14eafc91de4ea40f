#include "exchange/icalendar_records.h"

#include "calendar/calendar_editing.h"
#include "exchange/exchange_text.h"
#include "exchange/icalendar_properties.h"
#include "records/task_records.h"

#include <ctime>
#include <optional>
#include <tuple>
#include <vector>

namespace plendra {

using namespace ical;

namespace {

// Alarms set before this year stand for "no alert" in the files that hold them.
constexpr int kFirstAlarmYear = 1980;

// The value of the first property named name among the X- properties of component.
std::optional<std::string> XValue(icalcomponent* component, const char* name) {
    for (icalproperty* p = icalcomponent_get_first_property(component, ICAL_X_PROPERTY); p;
         p = icalcomponent_get_next_property(component, ICAL_X_PROPERTY)) {
        const char* xName = icalproperty_get_x_name(p);
        if (xName && std::string_view(xName) == name) {
            const char* value = icalproperty_get_x(p);
            return std::string(value ? value : "");
        }
    }
    return std::nullopt;
}

std::optional<std::string> TextValue(icalcomponent* component, icalproperty_kind kind) {
    icalproperty* p = icalcomponent_get_first_property(component, kind);
    if (!p) {
        return std::nullopt;
    }
    const char* value = nullptr;
    switch (kind) {
        case ICAL_SUMMARY_PROPERTY:
            value = icalproperty_get_summary(p);
            break;
        case ICAL_DESCRIPTION_PROPERTY:
            value = icalproperty_get_description(p);
            break;
        case ICAL_LOCATION_PROPERTY:
            value = icalproperty_get_location(p);
            break;
        case ICAL_CATEGORIES_PROPERTY:
            value = icalproperty_get_categories(p);
            break;
        default:
            break;
    }
    if (!value) {
        return std::nullopt;
    }
    return std::string(value);
}

// A time of a file as local time: floating times and dates as they are, times with a zone (or
// in UTC) converted.
icaltimetype LocalTime(icaltimetype time) {
    if (icaltime_is_null_time(time) || time.is_date || time.zone == nullptr) {
        return time;
    }
    const std::time_t moment = icaltime_as_timet_with_zone(time, time.zone);
    std::tm local{};
    localtime_r(&moment, &local);
    icaltimetype converted = icaltime_null_time();
    converted.year = local.tm_year + 1900;
    converted.month = local.tm_mon + 1;
    converted.day = local.tm_mday;
    converted.hour = local.tm_hour;
    converted.minute = local.tm_min;
    converted.second = local.tm_sec;
    converted.is_date = 0;
    return converted;
}

bool Empty(const short* values) {
    return values[0] == ICAL_RECURRENCE_ARRAY_MAX;
}

bool HoldsOnly(const short* values, int value) {
    return values[0] == value && values[1] == ICAL_RECURRENCE_ARRAY_MAX;
}

struct RepeatFound {
    std::string code = "n";
    bool approximated = false;
};

// The repeat code of an event's recurrence, and whether it was the nearest one only. A rule
// that names just what its frequency implies for the start (the weekday of a weekly rule, the
// day of a monthly one, the day and month of a yearly one) is the plain rule.
RepeatFound RepeatOf(icalcomponent* event, icaltimetype start) {
    RepeatFound found;
    icalproperty* first = icalcomponent_get_first_property(event, ICAL_RRULE_PROPERTY);
    const bool extra = icalcomponent_get_next_property(event, ICAL_RRULE_PROPERTY) != nullptr ||
                       icalcomponent_get_first_property(event, ICAL_RDATE_PROPERTY) != nullptr ||
                       icalcomponent_get_first_property(event, ICAL_EXDATE_PROPERTY) != nullptr ||
                       icalcomponent_get_first_property(event, ICAL_EXRULE_PROPERTY) != nullptr;
    if (!first) {
        found.approximated = extra;
        return found;
    }
    const icalrecurrencetype rule = icalproperty_get_rrule(first);
    bool plain = !extra && rule.interval <= 1 && rule.count == 0 &&
                 icaltime_is_null_time(rule.until) && Empty(rule.by_second) &&
                 Empty(rule.by_minute) && Empty(rule.by_hour) && Empty(rule.by_year_day) &&
                 Empty(rule.by_week_no) && Empty(rule.by_set_pos);
    bool implied = true;
    switch (rule.freq) {
        case ICAL_SECONDLY_RECURRENCE:
        case ICAL_MINUTELY_RECURRENCE:
        case ICAL_HOURLY_RECURRENCE:
            found.code = "d";
            plain = false;
            break;
        case ICAL_DAILY_RECURRENCE:
            found.code = "d";
            implied = Empty(rule.by_day) && Empty(rule.by_month_day) && Empty(rule.by_month);
            break;
        case ICAL_WEEKLY_RECURRENCE: {
            found.code = "w";
            const bool sameWeekday =
                Empty(rule.by_day) || (rule.by_day[1] == ICAL_RECURRENCE_ARRAY_MAX &&
                                       icalrecurrencetype_day_position(rule.by_day[0]) == 0 &&
                                       int(icalrecurrencetype_day_day_of_week(rule.by_day[0])) ==
                                           icaltime_day_of_week(start));
            implied = sameWeekday && Empty(rule.by_month_day) && Empty(rule.by_month);
            break;
        }
        case ICAL_MONTHLY_RECURRENCE:
            found.code = "m";
            implied = Empty(rule.by_day) && Empty(rule.by_month) &&
                      (Empty(rule.by_month_day) || HoldsOnly(rule.by_month_day, start.day));
            break;
        case ICAL_YEARLY_RECURRENCE:
            found.code = "y";
            implied = Empty(rule.by_day) &&
                      (Empty(rule.by_month_day) || HoldsOnly(rule.by_month_day, start.day)) &&
                      (Empty(rule.by_month) || HoldsOnly(rule.by_month, start.month));
            break;
        default:
            found.code = "n";
            plain = false;
            break;
    }
    found.approximated = !(plain && implied);
    return found;
}

struct HourAndMinute {
    long long hour;
    long long minute;
};

// The time of day of the first alarm of the event with a trigger, none without one. A
// trigger relative to the start (or the end) gives the time of that day; one that would fall
// on another day is wrapped into the day, since a signal rings on the entry's own day.
std::optional<HourAndMinute> AlarmTime(icalcomponent* event, icaltimetype start, icaltimetype end) {
    for (icalcomponent* alarm = icalcomponent_get_first_component(event, ICAL_VALARM_COMPONENT);
         alarm; alarm = icalcomponent_get_next_component(event, ICAL_VALARM_COMPONENT)) {
        icalproperty* property = icalcomponent_get_first_property(alarm, ICAL_TRIGGER_PROPERTY);
        if (!property) {
            continue;
        }
        // "No alert" as some programs write it: an alarm that does nothing, or one set in a
        // year before any such program rang.
        if (icalproperty* action = icalcomponent_get_first_property(alarm, ICAL_ACTION_PROPERTY);
            action && icalproperty_get_action(action) == ICAL_ACTION_NONE) {
            continue;
        }
        const icaltriggertype trigger = icalproperty_get_trigger(property);
        if (!icaltime_is_null_time(trigger.time) && trigger.time.year < kFirstAlarmYear) {
            continue;
        }
        if (!icaltime_is_null_time(trigger.time)) {
            const icaltimetype at = LocalTime(trigger.time);
            return HourAndMinute{at.hour, at.minute};
        }
        icaltimetype base = start;
        if (icalparameter* related =
                icalproperty_get_first_parameter(property, ICAL_RELATED_PARAMETER);
            related && icalparameter_get_related(related) == ICAL_RELATED_END &&
            !icaltime_is_null_time(end)) {
            base = end;
        }
        const long long baseMinutes = base.is_date ? 0 : base.hour * 60 + base.minute;
        long long minutes = baseMinutes + icaldurationtype_as_int(trigger.duration) / 60;
        minutes = ((minutes % 1440) + 1440) % 1440;
        return HourAndMinute{minutes / 60, minutes % 60};
    }
    return std::nullopt;
}

// The parts of a stored "a<sep>b" text, when it has exactly count parts.
std::optional<Lines> RawParts(const std::optional<std::string>& raw, char separator,
                              std::size_t count) {
    if (!raw) {
        return std::nullopt;
    }
    Lines parts = SplitAt(*raw, separator);
    if (parts.size() != count) {
        return std::nullopt;
    }
    return parts;
}

// The stored lines of a date, when they are the ones the file's date was exported from: the
// same day, or one past the end of its month that went out as the month's last day.
std::optional<Lines> StoredDateOf(std::optional<Lines> raw, icaltimetype date) {
    if (!raw || icaltime_is_null_time(date)) {
        return std::nullopt;
    }
    const std::optional<long long> day = DigitsValue((*raw)[0]);
    const std::optional<long long> month = DigitsValue((*raw)[1]);
    const std::optional<long long> year = DigitsValue((*raw)[2]);
    if (!day || !month || !year ||
        !(ExistingDay({*day, *month, *year}) == CalendarDay{date.day, date.month, date.year})) {
        return std::nullopt;
    }
    return raw;
}

// The day, month and year lines of a date of the file: the stored ones it came from, else
// its values.
std::tuple<std::string, std::string, std::string> DateLines(const std::optional<Lines>& stored,
                                                            icaltimetype date) {
    if (stored) {
        return {(*stored)[0], (*stored)[1], (*stored)[2]};
    }
    return {std::to_string(date.day), std::to_string(date.month), std::to_string(date.year)};
}

std::optional<std::string_view> Part(const std::optional<Lines>& parts, std::size_t index) {
    if (!parts) {
        return std::nullopt;
    }
    return std::string_view((*parts)[index]);
}

Result<std::string> Field(const std::optional<std::string>& utf8, std::string_view name) {
    return StorableField(utf8 ? *utf8 : std::string(), name);
}

}  // namespace

std::string ComponentTitle(icalcomponent* component) {
    for (const icalproperty_kind kind :
         {ICAL_SUMMARY_PROPERTY, ICAL_DESCRIPTION_PROPERTY, ICAL_LOCATION_PROPERTY}) {
        if (std::optional<std::string> value = TextValue(component, kind);
            value && !value->empty()) {
            return *value;
        }
    }
    return "(без названия)";
}

Result<ImportedEntry> EntryOfEvent(icalcomponent* event) {
    ImportedEntry imported;
    CalendarEntry& entry = imported.entry;
    const Result<std::string> text = StorableField(ComponentTitle(event), "Текст");
    const Result<std::string> place = Field(TextValue(event, ICAL_LOCATION_PROPERTY), "Место");
    // The program's whole category, as long as the first category of the file still begins it.
    std::optional<std::string> categoryText = TextValue(event, ICAL_CATEGORIES_PROPERTY);
    if (const std::optional<std::string> whole = XValue(event, kCategoryProperty);
        whole && categoryText && whole->compare(0, categoryText->size(), *categoryText) == 0) {
        categoryText = whole;
    }
    const Result<std::string> category = Field(categoryText, "Категория");
    for (const Result<std::string>* field : {&text, &place, &category}) {
        if (!*field) {
            return field->Error();
        }
    }
    entry.text = *text;
    entry.place = *place;
    entry.category = *category;

    const icaltimetype start = LocalTime(icalcomponent_get_dtstart(event));
    // libical makes an end of the start when the event has none; an event without one has no
    // end time.
    const bool ends = icalcomponent_get_first_property(event, ICAL_DTEND_PROPERTY) ||
                      icalcomponent_get_first_property(event, ICAL_DURATION_PROPERTY);
    const icaltimetype end =
        ends ? LocalTime(icalcomponent_get_dtend(event)) : icaltime_null_time();
    const std::optional<Lines> rawDate =
        StoredDateOf(RawParts(XValue(event, kDateProperty), '.', 3), start);
    const bool dated = !icaltime_is_null_time(start);
    if (dated) {
        std::tie(entry.day, entry.month, entry.year) = DateLines(rawDate, start);
    }
    std::optional<Lines> rawTimes;
    if (const std::optional<Lines> halves = RawParts(XValue(event, kTimesProperty), '-', 2)) {
        const std::optional<Lines> from = RawParts((*halves)[0], ':', 2);
        const std::optional<Lines> to = RawParts((*halves)[1], ':', 2);
        if (from && to) {
            rawTimes = Lines{(*from)[0], (*from)[1], (*to)[0], (*to)[1]};
        }
    }
    const bool timed = dated && !start.is_date;
    const bool endTimed = timed && !icaltime_is_null_time(end) && !end.is_date;
    // An end on a later day than the start ends this day's entry at its last minute.
    const bool endSameDay = endTimed && icaltime_compare_date_only(end, start) == 0;
    const std::optional<long long> endHour =
        endTimed ? std::optional<long long>(endSameDay ? end.hour : 23) : std::nullopt;
    const std::optional<long long> endMinute =
        endTimed ? std::optional<long long>(endSameDay ? end.minute : 59) : std::nullopt;
    entry.startHour = SpelledNumber(timed ? std::optional<long long>(start.hour) : std::nullopt,
                                    Part(rawTimes, 0));
    entry.startMinute = SpelledNumber(timed ? std::optional<long long>(start.minute) : std::nullopt,
                                      Part(rawTimes, 1));
    entry.endHour = SpelledNumber(endHour, Part(rawTimes, 2));
    entry.endMinute = SpelledNumber(endMinute, Part(rawTimes, 3));

    const RepeatFound repeat = RepeatOf(event, start);
    entry.repeat = repeat.code;
    imported.approximated = repeat.approximated;

    const std::optional<HourAndMinute> alarm = AlarmTime(event, start, end);
    const std::optional<Lines> rawSignal = RawParts(XValue(event, kSignalTimeProperty), ':', 2);
    entry.signalHour = SpelledNumber(alarm ? std::optional<long long>(alarm->hour) : std::nullopt,
                                     Part(rawSignal, 0));
    entry.signalMinute = SpelledNumber(
        alarm ? std::optional<long long>(alarm->minute) : std::nullopt, Part(rawSignal, 1));
    const std::optional<std::string> signal = XValue(event, kSignalProperty);
    if (signal == "1" || signal == "0") {
        entry.signalStatus = *signal;
    } else {
        entry.signalStatus = std::string(alarm ? kSignalOn : kSignalOff);
    }

    // The next-signal date comes back only with the date it belongs to; an entry another
    // program moved starts over from its new date, as the editor's save does.
    entry.nextDay = entry.day;
    entry.nextMonth = entry.month;
    entry.nextYear = entry.year;
    const std::optional<Lines> rawNext = RawParts(XValue(event, kNextSignalProperty), '.', 3);
    if (rawDate && dated && rawNext && DigitsValue((*rawNext)[0]) && DigitsValue((*rawNext)[1]) &&
        DigitsValue((*rawNext)[2])) {
        entry.nextDay = (*rawNext)[0];
        entry.nextMonth = (*rawNext)[1];
        entry.nextYear = (*rawNext)[2];
    }
    if (const Result<void> valid = ValidateCalendarFields(entry); !valid) {
        return valid.Error();
    }
    return imported;
}

Result<ImportedTask> TaskOfTodo(icalcomponent* todo, CalendarDay today) {
    ImportedTask imported;
    TaskContent& task = imported.task;
    const Result<std::string> comment = StorableField(ComponentTitle(todo), "Комментарий");
    if (!comment) {
        return comment.Error();
    }
    task.comment = *comment;
    // PRIORITY 0 is "undefined"; it and a missing one are the editor's middle choice.
    task.priority = kTaskPriorities[1];
    if (icalproperty* p = icalcomponent_get_first_property(todo, ICAL_PRIORITY_PROPERTY)) {
        const int priority = icalproperty_get_priority(p);
        if (priority >= 1 && priority <= 9) {
            task.priority = kTaskPriorities[priority <= 4 ? 0 : priority == 5 ? 1 : 2];
        }
    }
    const icaltimetype due = LocalTime(icalcomponent_get_due(todo));
    const std::optional<Lines> rawDue =
        StoredDateOf(RawParts(XValue(todo, kDueProperty), '.', 3), due);
    if (!icaltime_is_null_time(due)) {
        std::tie(task.day, task.month, task.year) = DateLines(rawDue, due);
    } else {
        // A task is kept with a date: one without is due on the day it came in.
        task.day = std::to_string(today.day);
        task.month = std::to_string(today.month);
        task.year = std::to_string(today.year);
        imported.approximated = true;
    }
    task.done = icalcomponent_get_status(todo) == ICAL_STATUS_COMPLETED ? "1" : "0";
    if (const Result<void> valid = ValidateTaskFields(task, true); !valid) {
        return valid.Error();
    }
    return imported;
}

std::vector<icalcomponent*> CollectRecords(icalcomponent* root) {
    struct Walk {
        icalcomponent* component;
        bool started;  // whether its inner components are being walked
    };
    std::vector<icalcomponent*> found;
    std::vector<Walk> stack{{root, false}};
    while (!stack.empty()) {
        Walk& top = stack.back();
        const icalcomponent_kind kind = icalcomponent_isa(top.component);
        if (kind == ICAL_VEVENT_COMPONENT || kind == ICAL_VTODO_COMPONENT) {
            found.push_back(top.component);
            stack.pop_back();
            continue;
        }
        icalcomponent* inner =
            top.started ? icalcomponent_get_next_component(top.component, ICAL_ANY_COMPONENT)
                        : icalcomponent_get_first_component(top.component, ICAL_ANY_COMPONENT);
        top.started = true;
        if (inner) {
            stack.push_back({inner, false});
        } else {
            stack.pop_back();
        }
    }
    return found;
}

}  // namespace plendra
