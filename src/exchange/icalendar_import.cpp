#include "exchange/icalendar.h"

#include "calendar/calendar_editing.h"
#include "exchange/checked_records.h"
#include "exchange/icalendar_cut.h"
#include "exchange/icalendar_properties.h"
#include "exchange/icalendar_records.h"
#include "records/task_records.h"
#include "storage/field_text.h"
#include "storage/structure_check.h"

#include <libical/ical.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace plendra {

using namespace ical;

namespace {

// How deep components may nest in an imported file: real files nest three or four levels
// (VCALENDAR, VEVENT, VALARM; VTIMEZONE, STANDARD).
constexpr std::size_t kMostNesting = 16;

// The components below root, root too, in the order of their BEGIN lines; an XROOT, which
// libical makes for a file of several top-level components, has none and is left out.
std::vector<icalcomponent*> ComponentsInOrder(icalcomponent* root) {
    std::vector<icalcomponent*> found;
    std::vector<icalcomponent*> walk{root};
    while (!walk.empty()) {
        icalcomponent* component = walk.back();
        walk.pop_back();
        if (icalcomponent_isa(component) != ICAL_XROOT_COMPONENT) {
            found.push_back(component);
        }
        const std::size_t next = walk.size();
        for (icalcomponent* inner =
                 icalcomponent_get_first_component(component, ICAL_ANY_COMPONENT);
             inner; inner = icalcomponent_get_next_component(component, ICAL_ANY_COMPONENT)) {
            walk.push_back(inner);
        }
        std::reverse(walk.begin() + std::ptrdiff_t(next), walk.end());
    }
    return found;
}

// A parsed record in the frame's component it lay in while it is read, so that libical finds
// the time zones of its calendar; taken out again however the reading ends.
class InFrame {
  public:
    InFrame(icalcomponent* parent, icalcomponent* record) : parent_(parent), record_(record) {
        if (parent_) {
            icalcomponent_add_component(parent_, record_);
        }
    }
    ~InFrame() {
        if (parent_) {
            icalcomponent_remove_component(parent_, record_);
        }
    }
    InFrame(const InFrame&) = delete;
    InFrame& operator=(const InFrame&) = delete;

  private:
    icalcomponent* parent_;
    icalcomponent* record_;
};

using RecordVisit = std::function<bool(icalcomponent*)>;

// Calls visit with the events and to-dos of the whole file parsed at once, while it returns
// true; false when the file holds no calendar.
bool ForEachRecordOfWholeFile(std::string_view file, const RecordVisit& visit) {
    const Component root(icalparser_parse_string(std::string(file).c_str()));
    if (!root) {
        return false;
    }
    const icalcomponent_kind kind = icalcomponent_isa(root.get());
    if (kind != ICAL_VCALENDAR_COMPONENT && kind != ICAL_XROOT_COMPONENT &&
        kind != ICAL_VEVENT_COMPONENT && kind != ICAL_VTODO_COMPONENT) {
        return false;
    }
    for (icalcomponent* record : CollectRecords(root.get())) {
        if (!visit(record)) {
            break;
        }
    }
    return true;
}

// ForEachRecordOfWholeFile with a record parsed at a time: libical parses the frame of cut
// once and each record on its own. A file whose frame libical reads otherwise than the cut
// does is parsed whole.
bool ForEachRecord(std::string_view file, const ICalendarCut& cut, const RecordVisit& visit) {
    const Component frame(icalparser_parse_string(cut.frame.c_str()));
    const std::vector<icalcomponent*> inOrder =
        frame ? ComponentsInOrder(frame.get()) : std::vector<icalcomponent*>();
    if (inOrder.size() != cut.frameComponents) {
        return ForEachRecordOfWholeFile(file, visit);
    }
    // The root the whole file would have: one top-level component, or an XROOT of several.
    if (cut.topComponents == 0 || (cut.topComponents == 1 && cut.frameAtTop &&
                                   icalcomponent_isa(frame.get()) != ICAL_VCALENDAR_COMPONENT)) {
        return false;
    }
    for (const ICalendarCut::Record& record : cut.records) {
        const std::string text(file.substr(record.begin, record.end - record.begin));
        const Component parsed(icalparser_parse_string(text.c_str()));
        if (!parsed) {
            continue;
        }
        const InFrame placed(record.parent ? inOrder.at(*record.parent) : nullptr, parsed.get());
        for (icalcomponent* found : CollectRecords(parsed.get())) {
            if (!visit(found)) {
                return true;
            }
        }
    }
    return true;
}

}  // namespace

Result<ICalendarImport> ImportICalendar(DatabaseText& text, std::string_view file,
                                        std::string_view fileName,
                                        const std::filesystem::path& counterBase,
                                        const RecordProgress& progress) {
    // libical frees a parsed file recursively, one call per level: a file nested deep enough
    // exhausts the stack inside the library, so it is refused before it is parsed.
    const ICalendarCut cut = CutICalendar(file, kMostNesting);
    if (cut.tooDeep) {
        return Refusal("Не удалось импортировать файл " + std::string(fileName) +
                       ". Компоненты iCalendar в нем вложены друг в друга глубже " +
                       std::to_string(kMostNesting) + " уровней.");
    }
    // Everything is read and checked before the first record is appended; only the lines to
    // store are kept.
    CheckedRecords records;
    std::optional<Error> refused;
    int events = 0;
    int todos = 0;
    const bool calendar = ForEachRecord(file, cut, [&](icalcomponent* component) {
        if (icalcomponent_isa(component) == ICAL_VEVENT_COMPONENT) {
            const Result<ImportedEntry> entry = EntryOfEvent(component);
            if (!entry) {
                refused = ImportRefusal(entry.Error(), fileName,
                                        "запись календаря " + std::to_string(events + 1));
                return false;
            }
            ++events;
            records.Add(RecordKind::Calendar, CalendarEntryFields(entry->entry),
                        entry->approximated);
        } else {
            const Result<TaskContent> task = TaskOfTodo(component);
            if (!task) {
                refused =
                    ImportRefusal(task.Error(), fileName, "задача " + std::to_string(todos + 1));
                return false;
            }
            ++todos;
            records.Add(RecordKind::Task, TaskFields(*task));
        }
        return true;
    });
    if (!calendar) {
        return Refusal("Файл не является файлом iCalendar.");
    }
    if (refused) {
        return *refused;
    }
    const DatabaseText::WriteMark mark = text.MarkWrites();
    CalendarEntryAppender entries(text);
    ICalendarImport imported;
    const int total = int(records.Size());
    for (std::size_t i = 0; i < records.Size(); ++i) {
        if (!GoOn(progress, imported.entries + imported.tasks, total)) {
            break;
        }
        const Lines fields = records.Fields(i);
        const bool entry = records.Kind(i) == RecordKind::Calendar;
        const Result<RecordNumber> number =
            entry ? entries.Append(text, fields, counterBase)
                  : AppendNewRecord(text, RecordKind::Task, fields, counterBase);
        if (!number) {
            return number.Error();
        }
        if (entry) {
            ++imported.entries;
            imported.approximated += records.Approximated(i) ? 1 : 0;
        } else {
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
