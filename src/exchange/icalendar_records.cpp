#include "exchange/icalendar_records.h"

#include "calendar/calendar_editing.h"
#include "exchange/exchange_text.h"
#include "exchange/icalendar_properties.h"
#include "records/task_records.h"

#include <ctime>
#include <optional>
#include <vector>

namespace plendra {

using namespace ical;

namespace {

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
        const icaltriggertype trigger = icalproperty_get_trigger(property);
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

std::optional<std::string_view> Part(const std::optional<Lines>& parts, std::size_t index) {
    if (!parts) {
        return std::nullopt;
    }
    return std::string_view((*parts)[index]);
}

Result<std::string> Field(const std::optional<std::string>& utf8, std::string_view name) {
    return StorableField(utf8 ? *utf8 : std::string(), name);
}

std::optional<std::string> FirstOf(icalcomponent* component, icalproperty_kind first,
                                   icalproperty_kind second) {
    std::optional<std::string> value = TextValue(component, first);
    if (!value || value->empty()) {
        value = TextValue(component, second);
    }
    return value;
}

}  // namespace

Result<ImportedEntry> EntryOfEvent(icalcomponent* event) {
    ImportedEntry imported;
    CalendarEntry& entry = imported.entry;
    const Result<std::string> text =
        Field(FirstOf(event, ICAL_SUMMARY_PROPERTY, ICAL_DESCRIPTION_PROPERTY), "Текст");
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
    const icaltimetype end = LocalTime(icalcomponent_get_dtend(event));
    const std::optional<Lines> rawDate = RawParts(XValue(event, kDateProperty), '.', 3);
    const bool dated = !icaltime_is_null_time(start);
    if (dated) {
        entry.day = SpelledNumber(start.day, Part(rawDate, 0));
        entry.month = SpelledNumber(start.month, Part(rawDate, 1));
        entry.year = SpelledNumber(start.year, Part(rawDate, 2));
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
    const bool sameDate = rawDate && dated && DigitsValue((*rawDate)[0]) == start.day &&
                          DigitsValue((*rawDate)[1]) == start.month &&
                          DigitsValue((*rawDate)[2]) == start.year;
    if (sameDate && rawNext && DigitsValue((*rawNext)[0]) && DigitsValue((*rawNext)[1]) &&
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

Result<TaskContent> TaskOfTodo(icalcomponent* todo) {
    TaskContent task;
    const Result<std::string> comment =
        Field(FirstOf(todo, ICAL_SUMMARY_PROPERTY, ICAL_DESCRIPTION_PROPERTY), "Комментарий");
    if (!comment) {
        return comment.Error();
    }
    task.comment = *comment;
    bool priorityChosen = false;
    if (icalproperty* p = icalcomponent_get_first_property(todo, ICAL_PRIORITY_PROPERTY)) {
        const int priority = icalproperty_get_priority(p);
        if (priority >= 1 && priority <= 9) {
            priorityChosen = true;
            task.priority = kTaskPriorities[priority <= 4 ? 0 : priority == 5 ? 1 : 2];
        }
    }
    const std::optional<Lines> rawDue = RawParts(XValue(todo, kDueProperty), '.', 3);
    const icaltimetype due = LocalTime(icalcomponent_get_due(todo));
    if (!icaltime_is_null_time(due)) {
        task.day = SpelledNumber(due.day, Part(rawDue, 0));
        task.month = SpelledNumber(due.month, Part(rawDue, 1));
        task.year = SpelledNumber(due.year, Part(rawDue, 2));
    }
    task.done = icalcomponent_get_status(todo) == ICAL_STATUS_COMPLETED ? "1" : "0";
    if (const Result<void> valid = ValidateTaskFields(task, priorityChosen); !valid) {
        return valid.Error();
    }
    return task;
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
