#pragma once

#include <libical/ical.h>

#include <memory>

// What the iCalendar export writes and the import reads besides the standard properties.
namespace plendra::ical {

// The program's own properties: the stored texts of lines that the standard properties carry
// only as values ("05" and "5" are both 5), and the lines they do not carry at all.
constexpr const char* kDateProperty = "X-PLENDRA-DATE";
constexpr const char* kTimesProperty = "X-PLENDRA-TIMES";
constexpr const char* kSignalTimeProperty = "X-PLENDRA-SIGNAL-TIME";
constexpr const char* kSignalProperty = "X-PLENDRA-SIGNAL";
constexpr const char* kNextSignalProperty = "X-PLENDRA-NEXT-SIGNAL";
constexpr const char* kDueProperty = "X-PLENDRA-DUE";
// The category whole, as exports of earlier versions wrote it beside a CATEGORIES line whose
// comma was not escaped; read only.
constexpr const char* kCategoryProperty = "X-PLENDRA-CATEGORY";

// The iCalendar priorities of the three task priorities: high, medium, low.
constexpr int kPriorityValues[3] = {1, 5, 9};

struct ComponentFree {
    void operator()(icalcomponent* component) const { icalcomponent_free(component); }
};
using Component = std::unique_ptr<icalcomponent, ComponentFree>;

}  // namespace plendra::ical
