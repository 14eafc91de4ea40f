#include "exchange/icalendar.h"

#include "calendar/calendar_editing.h"
#include "calendar/calendar_entry.h"
#include "exchange/exchange_text.h"
#include "records/record_reading.h"
#include "records/task_records.h"
#include "storage/cp1251_text.h"
#include "storage/field_text.h"
#include "storage/integer_text.h"
#include "storage/structure_check.h"

#include <libical/ical.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

namespace plendra {
namespace {

// The program's own properties: the stored texts of lines that the standard properties carry
// only as values ("05" and "5" are both 5), and the lines they do not carry at all.
constexpr const char* kDateProperty = "X-PLENDRA-DATE";
constexpr const char* kTimesProperty = "X-PLENDRA-TIMES";
constexpr const char* kSignalTimeProperty = "X-PLENDRA-SIGNAL-TIME";
constexpr const char* kSignalProperty = "X-PLENDRA-SIGNAL";
constexpr const char* kNextSignalProperty = "X-PLENDRA-NEXT-SIGNAL";
constexpr const char* kDueProperty = "X-PLENDRA-DUE";
// The category whole: libical writes a comma in CATEGORIES unescaped, and a comma there
// separates two categories.
constexpr const char* kCategoryProperty = "X-PLENDRA-CATEGORY";

// How deep components may nest in an imported file: real files nest three or four levels
// (VCALENDAR, VEVENT, VALARM; VTIMEZONE, STANDARD).
constexpr std::size_t kMostNesting = 16;

// The iCalendar priorities of the three task priorities: high, medium, low.
constexpr int kPriorityValues[3] = {1, 5, 9};

struct ComponentFree {
    void operator()(icalcomponent* component) const { icalcomponent_free(component); }
};
using Component = std::unique_ptr<icalcomponent, ComponentFree>;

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

// ---- Import ----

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

struct ImportedEntry {
    CalendarEntry entry;
    bool approximated = false;
};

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

using Imported = std::variant<ImportedEntry, TaskContent>;

// The events and to-dos below root, in the file's order. The walk keeps its own stack of the
// components it is in, instead of the call stack of a recursion.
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

// Whether text is upperCase in any letter case.
bool SameLetters(std::string_view text, std::string_view upperCase) {
    return std::equal(
        text.begin(), text.end(), upperCase.begin(), upperCase.end(),
        [](char a, char b) { return std::toupper(static_cast<unsigned char>(a)) == b; });
}

// The deepest nesting of components in an iCalendar text: its BEGIN and END lines (names in any
// letter case, lines unfolded), counted as a parser meets them. Lone CRs end lines too, so that
// no line a parser might see begins unseen.
std::size_t DeepestNesting(std::string_view file) {
    std::size_t depth = 0;
    std::size_t deepest = 0;
    // The name of the content line being read: its first bytes up to ":" or ";", whole once
    // one of them is met or it is too long to be BEGIN or END.
    std::string name;
    bool named = false;
    const auto endLine = [&] {
        if (SameLetters(name, "BEGIN")) {
            deepest = std::max(deepest, ++depth);
        } else if (SameLetters(name, "END") && depth > 0) {
            --depth;
        }
        name.clear();
        named = false;
    };
    std::size_t start = 0;
    while (start <= file.size()) {
        std::size_t end = file.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            end = file.size();
        }
        std::string_view line = file.substr(start, end - start);
        if (!line.empty() && (line[0] == ' ' || line[0] == '\t')) {
            line.remove_prefix(1);
        } else {
            endLine();
        }
        for (std::size_t i = 0; i < line.size() && !named; ++i) {
            if (line[i] == ':' || line[i] == ';' || name.size() > 5) {
                named = true;
            } else {
                name += line[i];
            }
        }
        start = end + (file.substr(end, 2) == "\r\n" ? 2 : 1);
    }
    endLine();
    return deepest;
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

Result<ICalendarImport> ImportICalendar(DatabaseText& text, std::string_view file,
                                        std::string_view fileName,
                                        const std::filesystem::path& counterBase,
                                        const RecordProgress& progress) {
    // libical frees a parsed file recursively, one call per level: a file nested deep enough
    // exhausts the stack inside the library, so it is refused before it is parsed.
    if (DeepestNesting(file) > kMostNesting) {
        return Refusal("Не удалось импортировать файл " + std::string(fileName) +
                       ". Компоненты iCalendar в нем вложены друг в друга глубже " +
                       std::to_string(kMostNesting) + " уровней.");
    }
    const std::string terminated(file);
    Component root(icalparser_parse_string(terminated.c_str()));
    if (!root) {
        return Refusal("Файл не является файлом iCalendar.");
    }
    const icalcomponent_kind rootKind = icalcomponent_isa(root.get());
    if (rootKind != ICAL_VCALENDAR_COMPONENT && rootKind != ICAL_XROOT_COMPONENT &&
        rootKind != ICAL_VEVENT_COMPONENT && rootKind != ICAL_VTODO_COMPONENT) {
        return Refusal("Файл не является файлом iCalendar.");
    }
    const std::vector<icalcomponent*> components = CollectRecords(root.get());
    // Everything is read and checked before the first record is appended.
    std::vector<Imported> records;
    records.reserve(components.size());
    int events = 0;
    int todos = 0;
    for (icalcomponent* component : components) {
        if (icalcomponent_isa(component) == ICAL_VEVENT_COMPONENT) {
            Result<ImportedEntry> entry = EntryOfEvent(component);
            if (!entry) {
                return ImportRefusal(entry.Error(), fileName,
                                     "запись календаря " + std::to_string(++events));
            }
            ++events;
            records.emplace_back(std::move(*entry));
        } else {
            Result<TaskContent> task = TaskOfTodo(component);
            if (!task) {
                return ImportRefusal(task.Error(), fileName, "задача " + std::to_string(++todos));
            }
            ++todos;
            records.emplace_back(std::move(*task));
        }
    }
    root.reset();  // read: libical's copy of the file goes back before the records are written
    const DatabaseText::WriteMark mark = text.MarkWrites();
    CalendarEntryAppender entries(text);
    ICalendarImport imported;
    const int total = int(records.size());
    for (const Imported& record : records) {
        if (!GoOn(progress, imported.entries + imported.tasks, total)) {
            break;
        }
        if (const auto* entry = std::get_if<ImportedEntry>(&record)) {
            const Result<RecordNumber> number = entries.Append(text, entry->entry, counterBase);
            if (!number) {
                return number.Error();
            }
            ++imported.entries;
            imported.approximated += entry->approximated ? 1 : 0;
        } else {
            const Result<RecordNumber> number =
                AppendTaskAsGiven(text, std::get<TaskContent>(record), counterBase);
            if (!number) {
                return number.Error();
            }
            ++imported.tasks;
        }
    }
    entries.WriteLists(text);
    if (const Result<void> sound = CheckImportedStructure(text, mark, fileName); !sound) {
        return sound.Error();
    }
    return imported;
}

}  // namespace plendra
