// The folders of the earlier releases, with any list and any record files: the contacts list
// shown from them, the import of their contacts in each release's layout and duplicate mode,
// the all-in-one and next-31-days views of the calendar and task folders. None of them reads
// past the lines a file has or writes into the folder; each imported entry holds the rules of
// import_checks.h (legacy_import.h): refused, it leaves the database text and file as they
// were, and accepted, it adds or changes exactly its contact.
//
// Input: one byte choosing the folder (contacts, the five calendar kinds, tasks) and the
// release, one choosing the duplicate mode and the view, two for today, then segments split at
// byte 0x01: the list file, then the record file of each entry of the list in its order (an
// entry without a segment has no file).

#include "contacts/contact_record.h"
#include "fuzz_check.h"
#include "import/csv_import.h"
#include "import/legacy_contacts.h"
#include "import/legacy_files.h"
#include "legacy_import.h"
#include "overviews/all_in_one.h"
#include "overviews/next_days.h"
#include "scratch_folder.h"
#include "storage/blocks.h"
#include "storage/field_text.h"
#include "storage/integer_text.h"
#include "storage/line_file.h"
#include "storage/record_counter.h"
#include "support/folder_files.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include <unistd.h>

namespace {

using plendra::test::AllFiles;
using plendra::test::PutFile;

// The folder of this process, emptied for every input.
const std::filesystem::path& Scratch() {
    static const ScratchFolder folder("plendra-legacy-fuzz");
    return folder.Path();
}

// An entry this target can make a file for: a plain file name of modest length.
bool Writable(const std::string& entry) {
    return !entry.empty() && entry.size() < 64 && entry.find_first_of("/\\") == std::string::npos &&
           entry.find('\0') == std::string::npos;
}

void CheckLines(const plendra::Lines& lines) {
    for (const std::string& line : lines) {
        FUZZ_CHECK(line.find_first_of("\r\n") == std::string::npos);
    }
}

// A database with the contact the first list entry names (surname, a blank, first name), so
// that the duplicate modes are met: the sound database of import_checks.h with two such
// contacts, the second one's number line no number when broken.
plendra::DatabaseText DatabaseFor(const plendra::Lines& entries, bool broken) {
    using namespace plendra;
    std::string surname = "a";
    std::string firstName = "b";
    if (!entries.empty()) {
        const std::size_t blank = entries[0].find(' ');
        surname = entries[0].substr(0, blank);
        firstName = blank == std::string::npos ? "" : entries[0].substr(blank + 1);
    }
    DatabaseText text = fuzz::SoundDatabase();
    for (const char* number : {"4", broken ? "x" : "5"}) {
        Lines block(contact::kLines);
        block[contact::kTag] = TagsOf(RecordKind::Contact).open;
        block[contact::kNumber] = number;
        block[contact::kMainField] = "6";
        block[contact::kSurname] = surname;
        block[contact::kFirstName] = firstName;
        block[contact::kClosing] = TagsOf(RecordKind::Contact).close;
        text.Append(block);
    }
    return text;
}

void CheckContactLayouts(const plendra::Lines& lines) {
    using namespace plendra;
    for (const LegacyRelease release :
         {LegacyRelease::V1_0To1_3, LegacyRelease::V2_0, LegacyRelease::V2_1}) {
        const Result<LegacyContact> read = ReadLegacyContact(lines, release, "file.tpp");
        const std::size_t needed = release == LegacyRelease::V2_1 ? 22 : 21;
        if (lines.size() < needed) {
            FUZZ_CHECK(!read);
            continue;
        }
        // Refused for a field line that could not be stored, or a main-field line of 2.1 that
        // is no number; read whole otherwise.
        const bool storable =
            std::all_of(lines.begin(), lines.begin() + 21,
                        [](const std::string& line) { return CheckFieldLine(line).Ok(); });
        if (!read) {
            FUZZ_CHECK(!storable ||
                       (release == LegacyRelease::V2_1 && !TryParseInteger(lines[21])));
            continue;
        }
        FUZZ_CHECK(storable);
        const std::optional<std::size_t> code = MainFieldCodeOf(read->mainFieldCode);
        FUZZ_CHECK(code && *code >= contact::kFirstField && *code <= contact::kLastField);
        FUZZ_CHECK(read->fields[2] == lines[2] && read->fields[20] == lines[20]);
    }
}

void CheckContacts(const std::filesystem::path& base, const plendra::Lines& entries,
                   std::uint8_t choice, std::uint8_t mode) {
    using namespace plendra;
    const LegacyContactRows rows = ReadLegacyContactRows(base);
    FUZZ_CHECK(rows.rows.size() <= entries.size());
    FUZZ_CHECK(rows.failure || rows.rows.size() == entries.size());
    for (const LegacyContactRow& row : rows.rows) {
        CheckLines({row[0], row[1], row[2]});
    }

    const std::filesystem::path program = Scratch() / "program";
    const auto release = LegacyRelease(choice / 8 % 3);
    const auto duplicates = DuplicateMode(mode % 4);
    // The import window takes its entries from the list as ReadLegacyList passes them.
    const Result<Lines> listed = ReadLegacyList(LegacyContactsFolder(base));
    if (!listed) {
        return;
    }
    FUZZ_CHECK(*listed == entries);
    // Each entry is its own saved change, as the window imports them.
    DatabaseText text = DatabaseFor(entries, choice & 0x80);
    fuzz::PrepareFolder(program, text);
    for (std::size_t i = 0; i < entries.size() && i < 8; ++i) {
        fuzz::CheckLegacyImport(text, program, entries[i], LegacyContactsFolder(base), release,
                                duplicates);
    }
}

void CheckCalendar(const std::filesystem::path& base, plendra::LegacyCalendarKind kind,
                   plendra::CalendarDay today, const std::string& category, std::uint8_t view) {
    using namespace plendra;
    const AllInOneText section = AllInOneCalendar(base, today, kind);
    CheckLines(section.lines);
    if (view % 2 == 0) {
        const AllInOneText shown = AllInOneOnShow(base, today);
        CheckLines(shown.lines);
        // The other folders are missing, so the showing stops with a failure.
        FUZZ_CHECK(shown.failure);
    } else {
        CheckLines(AllInOneCategory(base, today, category).lines);
    }
    const Lines categories = LegacyCategories(base);
    CheckLines(categories);
    FUZZ_CHECK(std::find(categories.begin(), categories.end(), std::string()) == categories.end());
    if (kind == LegacyCalendarKind::OneOff) {
        const NextDays days = ReadNextDays(base, today);
        FUZZ_CHECK(days.labels.size() <= std::size_t(kNextDaysCount));
        FUZZ_CHECK(days.failure || days.labels.size() == std::size_t(kNextDaysCount));
        for (const DayLabel& label : days.labels) {
            FUZZ_CHECK(label.day >= 1 && label.day <= 31);
        }
        CheckLines(days.entries);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace plendra;
    if (size < 4) {
        return 0;
    }
    const std::uint8_t choice = data[0];
    const std::uint8_t mode = data[1];
    const unsigned code = unsigned(data[2]) | unsigned(data[3]) << 8;
    const CalendarDay today{code % 28 + 1, code / 28 % 12 + 1, 1990 + code / 28 / 12 % 60};
    std::vector<std::string_view> segments;
    std::string_view rest(reinterpret_cast<const char*>(data) + 4, size - 4);
    for (std::size_t at; (at = rest.find('\x01')) != std::string_view::npos;) {
        segments.push_back(rest.substr(0, at));
        rest.remove_prefix(at + 1);
    }
    segments.push_back(rest);

    const std::filesystem::path base = Scratch() / "base";
    std::filesystem::remove_all(Scratch());
    std::filesystem::create_directories(base);
    const int folderKind = choice % 8 % 7;
    std::filesystem::path folder;
    std::string_view extension = kLegacyRecordExtension;
    if (folderKind == 0) {
        folder = LegacyContactsFolder(base);
    } else if (folderKind <= 5) {
        folder = LegacyCalendarFolder(base, kLegacyCalendarKinds[std::size_t(folderKind - 1)]);
    } else {
        folder = LegacyTasksFolder(base);
        extension = kLegacyTaskExtension;
    }
    PutFile(folder / std::string(kLegacyListFile), segments[0]);
    const Lines entries = SplitLines(segments[0]);
    std::string category;
    for (std::size_t i = 0; i < entries.size() && i + 1 < segments.size() && i < 8; ++i) {
        if (Writable(entries[i])) {
            PutFile(LegacyRecordFile(folder, entries[i], extension), segments[i + 1]);
        }
        const Lines lines = SplitLines(segments[i + 1]);
        if (category.empty() && lines.size() > 1) {
            category = lines[1];
        }
        if (folderKind == 0) {
            CheckContactLayouts(lines);
        }
    }
    const plendra::test::FolderFiles before = AllFiles(base);

    if (folderKind == 0) {
        CheckContacts(base, entries, choice, mode);
    } else if (folderKind <= 5) {
        CheckCalendar(base, kLegacyCalendarKinds[std::size_t(folderKind - 1)], today, category,
                      mode);
    } else {
        for (const TaskSelection selection :
             {TaskSelection::DueOrOverdue, TaskSelection::Overdue, TaskSelection::High,
              TaskSelection::Normal, TaskSelection::Low}) {
            const AllInOneText tasks = AllInOneTasks(base, today, selection);
            CheckLines(tasks.lines);
        }
    }
    FUZZ_CHECK(AllFiles(base) == before);
    return 0;
}
