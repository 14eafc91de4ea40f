#include "exchange/icalendar.h"

#include "calendar/calendar_editing.h"
#include "exchange/checked_records.h"
#include "exchange/icalendar_cut.h"
#include "exchange/icalendar_properties.h"
#include "exchange/icalendar_records.h"
#include "records/task_records.h"
#include "storage/structure_check.h"

#include <libical/ical.h>

#include <functional>
#include <optional>
#include <string>
#include <unordered_set>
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

// An event with a RECURRENCE-ID: the UID of its series, where its record is (or would have
// been) among the checked ones, and why it was not taken, if it was not.
struct MovedInstance {
    std::string uid;
    std::size_t record;
    std::optional<PassedOver> refused;
};

}  // namespace

Result<ICalendarImport> ImportICalendar(DatabaseText& text, std::string_view file,
                                        std::string_view fileName,
                                        const std::filesystem::path& counterBase, CalendarDay today,
                                        RecordIdentities identities,
                                        const RecordProgress& progress) {
    identities.ForgetStale(text);
    // libical frees a parsed file recursively, one call per level: a file nested deep enough
    // exhausts the stack inside the library, so it is refused before it is parsed.
    const ICalendarCut cut = CutICalendar(file, kMostNesting);
    if (cut.tooDeep) {
        return Refusal("Не удалось импортировать файл " + std::string(fileName) +
                       ". Компоненты iCalendar в нем вложены друг в друга глубже " +
                       std::to_string(kMostNesting) + " уровней.");
    }
    // Everything is read and checked before the first record is appended; only the lines to
    // store are kept. A moved instance of a series waits for the end of the file, where it is
    // known whether the series is there.
    CheckedRecords records;
    ICalendarImport imported;
    std::vector<PassedOver> passedOver;
    std::unordered_set<std::string> series;
    std::vector<MovedInstance> moved;
    int events = 0;
    int todos = 0;
    const bool calendar = ForEachRecord(file, cut, [&](icalcomponent* component) {
        const char* uidText = icalcomponent_get_uid(component);
        std::string uid = uidText ? uidText : "";
        const bool instance =
            icalcomponent_get_first_property(component, ICAL_RECURRENCEID_PROPERTY) != nullptr;
        if (icalcomponent_isa(component) == ICAL_VEVENT_COMPONENT) {
            const std::string name = "запись календаря " + std::to_string(++events);
            const Result<ImportedEntry> entry = EntryOfEvent(component);
            if (instance && !uid.empty()) {
                moved.push_back(
                    {uid, records.Size(),
                     entry ? std::nullopt
                           : std::optional<PassedOver>(PassedOver{name, entry.Error().message})});
            } else if (!uid.empty()) {
                series.insert(uid);
            }
            if (!entry) {
                if (!instance || uid.empty()) {
                    passedOver.push_back({name, entry.Error().message});
                }
                return true;
            }
            // An instance standing alone is no series: it does not take the series' UID.
            records.Add(RecordKind::Calendar, CalendarEntryFields(entry->entry),
                        entry->approximated, instance ? std::string() : std::move(uid));
        } else {
            const std::string name = "задача " + std::to_string(++todos);
            const Result<ImportedTask> task = TaskOfTodo(component, today);
            if (!task) {
                passedOver.push_back({name, task.Error().message});
                return true;
            }
            records.Add(RecordKind::Task, TaskFields(task->task), task->approximated,
                        std::move(uid));
        }
        return true;
    });
    if (!calendar) {
        return Refusal("Файл не является файлом iCalendar.");
    }
    // The instances whose series came too, or is in the database already, are folded into it;
    // the others stand alone.
    std::vector<bool> folded(records.Size(), false);
    for (const MovedInstance& instance : moved) {
        if (series.count(instance.uid) > 0 ||
            identities.NumberOf(RecordKind::Calendar, instance.uid)) {
            ++imported.outcome.approximated;
            if (!instance.refused) {
                folded.at(instance.record) = true;
            }
        } else if (instance.refused) {
            passedOver.push_back(*instance.refused);
        }
    }
    imported.outcome.passedOver = std::move(passedOver);
    const DatabaseText::WriteMark mark = text.MarkWrites();
    CalendarEntryAppender entries(text);
    const int total = int(records.Size());
    for (std::size_t i = 0; i < records.Size(); ++i) {
        if (!GoOn(progress, int(i), total)) {
            break;
        }
        if (folded[i]) {
            continue;
        }
        const Lines fields = records.Fields(i);
        const RecordKind kind = records.Kind(i);
        const bool entry = kind == RecordKind::Calendar;
        const std::optional<RecordNumber> known = KnownNumber(identities, kind, records.Uid(i));
        // An entry brings its place and category to the lists: it is deleted and appended
        // rather than replaced.
        if (known && entry) {
            if (const Result<int> removed = DeleteRecord(text, kind, *known); !removed) {
                return removed.Error();
            }
        }
        const Result<RecordNumber> number =
            entry   ? entries.Append(text, fields, counterBase)
            : known ? ReplaceRecord(text, kind, *known, fields, counterBase)
                    : AppendNewRecord(text, kind, fields, counterBase);
        if (!number) {
            return number.Error();
        }
        if (known && entry) {
            text.NoteRenumbered(*known, *number);
        } else if (!known) {
            NoteImportedUid(text, kind, *number, records.Uid(i));
        }
        imported.outcome.updated += known ? 1 : 0;
        ++(entry ? imported.entries : imported.tasks);
        imported.outcome.approximated += records.Approximated(i) ? 1 : 0;
    }
    entries.WriteLists(text);
    if (const Result<void> sound = CheckImportedStructure(text, mark, fileName); !sound) {
        return sound.Error();
    }
    return imported;
}

std::string ICalendarImportText(const ICalendarImport& imported) {
    return ImportReportText("Импортировано записей календаря: " + std::to_string(imported.entries) +
                                ", задач: " + std::to_string(imported.tasks),
                            imported.entries + imported.tasks - imported.outcome.updated,
                            imported.outcome);
}

}  // namespace plendra
