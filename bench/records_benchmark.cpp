// The work of the record readers and of every saved change over generated databases of 1,000,
// 10,000 and 100,000 records. Each benchmark takes the record count as its argument, so the
// growth from one size to the next reads straight off one run.

#include "alarms/alarm_file.h"
#include "alarms/calendar_signals.h"
#include "calendar/calendar_digest.h"
#include "calendar/calendar_records.h"
#include "contacts/contact_record.h"
#include "import/legacy_contacts.h"
#include "import/legacy_files.h"
#include "large_database.h"
#include "middle_records.h"
#include "overviews/today_filters.h"
#include "record_counts.h"
#include "records/link_records.h"
#include "records/note_records.h"
#include "records/record_export.h"
#include "records/task_records.h"
#include "search/record_search.h"
#include "storage/blocks.h"
#include "storage/cp1251_text.h"
#include "storage/database_file.h"
#include "storage/line_file.h"
#include "storage/password.h"
#include "storage/record_counter.h"
#include "storage/saved_change.h"
#include "storage/user_database.h"

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>

namespace plendra::bench {
namespace {

namespace fs = std::filesystem;

const Lines& TemplateLines() {
    static const Lines lines = [] {
        const Result<Lines> read = ReadLineFile(PLENDRA_TEMPLATE_DATABASE);
        return read.Ok() ? *read : Lines(79, "0");
    }();
    return lines;
}

// The generated database of n records (seed fixed), made once per size.
const DatabaseText& Database(std::int64_t n) {
    static std::map<std::int64_t, DatabaseText> made;
    auto found = made.find(n);
    if (found == made.end()) {
        found =
            made.emplace(n, MakeLargeDatabase(TemplateLines(), std::size_t(n), "verifier")).first;
    }
    return found->second;
}

// A private folder below the temporary folder for files a benchmark writes; removed at exit.
class Scratch {
  public:
    explicit Scratch(const std::string& name)
        : folder_(fs::temp_directory_path() /
                  ("plendra-bench-" + std::to_string(::getpid()) + "-" + name)) {
        fs::create_directories(folder_ / "db");
        std::ofstream(CounterPath(folder_)) << "10000000\n";
    }
    ~Scratch() {
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }
    const fs::path& Folder() const { return folder_; }

  private:
    fs::path folder_;
};

void Sizes(benchmark::internal::Benchmark* b) {
    AtRecordCounts(b);
}

void CountBytes(benchmark::State& state, std::size_t bytes) {
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(bytes));
}

// The login's work without the password check: the file's bytes decoded and split into lines.
// A login decodes into memory its process has never used, whose pages the system must first
// clear; without the memory of the round before given back, the allocator would hand that
// back with its pages still in place, and every round after the first would skip that work.
void BM_DecodeAndSplit(benchmark::State& state) {
    const std::string file = EncodeDatabaseText(Database(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        ::malloc_trim(0);
        state.ResumeTiming();
        const DecodedText decoded = DecodeDatabaseText(file);
        benchmark::DoNotOptimize(decoded.text.Size());
    }
    CountBytes(state, file.size());
}
BENCHMARK(BM_DecodeAndSplit)->Apply(Sizes);

// The encoding of a save: the file form written straight from the lines, piece by piece, as
// a save hands it to the file (here to a sink that only takes it).
void BM_Encode(benchmark::State& state) {
    const DatabaseText& text = Database(state.range(0));
    std::size_t bytes = 0;
    for (auto _ : state) {
        bytes = 0;
        WriteEncodedText(text, [&bytes](std::string_view piece) {
            benchmark::DoNotOptimize(piece.data());
            bytes += piece.size();
            return true;
        });
    }
    CountBytes(state, bytes);
}
BENCHMARK(BM_Encode)->Apply(Sizes);

// The same encoding written into the user's database file, replaced whole and synced once,
// without a backup or an undo record: the floor of every save (wall time).
void BM_EncodeIntoTheFileAndSync(benchmark::State& state) {
    Scratch scratch("encode");
    const DatabaseText& text = Database(state.range(0));
    const fs::path file = UserDatabasePath(scratch.Folder(), "bench");
    const ContentWriter content = [&text](const std::function<bool(std::string_view)>& write) {
        return WriteEncodedText(text, write);
    };
    for (auto _ : state) {
        if (!WriteFileAtomicallyFrom(file, content)) {
            state.SkipWithError("the file cannot be written");
            break;
        }
    }
}
BENCHMARK(BM_EncodeIntoTheFileAndSync)->Apply(Sizes)->UseRealTime();

// The save of one changed line as a window does it: the change, the encoded text written
// atomically with the previous file kept as .bak, the undo record dropped. Wall time: the user
// waits for the syncs too.
void BM_SaveAfterOneChange(benchmark::State& state) {
    Scratch scratch("save");
    DatabaseText text = Database(state.range(0));
    const DatabaseSaver save = [&scratch](const DatabaseText& changed) {
        return SaveDatabase(changed, "bench", scratch.Folder());
    };
    const std::size_t line = text.Size() / 2;
    int round = 0;
    for (auto _ : state) {
        const Result<void> saved = ChangeAndSave(text, save, [&](DatabaseText& t) -> Result<void> {
            t.SetLine(line, "round " + std::to_string(++round));
            return {};
        });
        if (!saved) {
            state.SkipWithError("the save failed");
            break;
        }
    }
}
BENCHMARK(BM_SaveAfterOneChange)->Apply(Sizes)->UseRealTime();

// The fixed cost of every login, whatever the size: PBKDF2 with the work factor of new users.
void BM_PasswordCheck(benchmark::State& state) {
    const std::string verifier = MakePasswordVerifier("test");
    for (auto _ : state) {
        benchmark::DoNotOptimize(PasswordMatches("test", verifier));
    }
}
BENCHMARK(BM_PasswordCheck)->Unit(benchmark::kMillisecond)->Iterations(3);

// The row texts of all five lists, as the main window builds them after a login.
void BM_AllListRows(benchmark::State& state) {
    const DatabaseText& text = Database(state.range(0));
    for (auto _ : state) {
        std::size_t rows = ContactRows(text).size() + NoteRows(text).size() +
                           CalendarRows(text).size() + LinkRows(text).size() +
                           TaskRows(text).size();
        benchmark::DoNotOptimize(rows);
    }
}
BENCHMARK(BM_AllListRows)->Apply(Sizes);

// Every repeating entry a year behind: all next-signal dates moved and the text saved once
// (wall time, syncs included).
void BM_AdvanceAllNextSignalDates(benchmark::State& state) {
    Scratch scratch("advance");
    DatabaseText stale = Database(state.range(0));
    SetRepeatingSignalDates(stale, 21, 12, 2025);
    const DatabaseSaver save = [&scratch](const DatabaseText& changed) {
        return SaveDatabase(changed, "bench", scratch.Folder());
    };
    for (auto _ : state) {
        state.PauseTiming();
        DatabaseText text = stale;
        state.ResumeTiming();
        const Result<int> moved = AdvanceAllNextSignalDates(text, save, CalendarDay{21, 12, 2026});
        if (!moved || *moved == 0) {
            state.SkipWithError("no entry moved");
            break;
        }
    }
}
BENCHMARK(BM_AdvanceAllNextSignalDates)->Apply(Sizes)->UseRealTime();

// One tick of the signal timer as the window runs it: the five alarm files and the calendar
// signals of the current minute, the entries by signal time kept from the tick before.
void BM_OneTick(benchmark::State& state) {
    Scratch scratch("tick");
    for (int clock = 1; clock <= 5; ++clock) {
        if (!SetAlarm(scratch.Folder(), clock, "7", std::to_string(clock * 10), "alarm")) {
            state.SkipWithError("the alarm files cannot be written");
            return;
        }
    }
    const DatabaseText& text = Database(state.range(0));
    CalendarSignalWatch watch;
    for (auto _ : state) {
        std::size_t due = 0;
        for (int clock = 1; clock <= 5; ++clock) {
            due += CheckAlarm(scratch.Folder(), clock, TimeOfDay{12, 0}).has_value();
        }
        due += watch.Check(text, CalendarDay{21, 12, 2026}, TimeOfDay{12, 0}).size();
        benchmark::DoNotOptimize(due);
    }
}
BENCHMARK(BM_OneTick)->Apply(Sizes);

// Saves the entry of this round as its editor does, outside the timed part: the old block
// deleted, the same fields appended at the end under a new number.
void SaveEntryInTheMiddle(benchmark::State& state, MiddleRecords& entries) {
    const MiddleRecords::Record& entry = entries.Next(state);
    state.PauseTiming();
    const DatabaseText& original = Database(state.range(0));
    const Lines fields(
        original.Lines().begin() + std::ptrdiff_t(entry.tagLine + 2),
        original.Lines().begin() + std::ptrdiff_t(entry.tagLine + calendar_line::kClosingTag));
    DeleteRecord(entries.Text(), RecordKind::Calendar, entry.number).Value();
    AppendRecord(entries.Text(), RecordKind::Calendar, entry.number + 10 * state.range(0), fields);
    state.ResumeTiming();
}

// The calendar signal scan of the first tick after an entry was saved: the digest renewed for
// the changed blocks, then the entries of the minute.
void BM_CalendarSignalScan(benchmark::State& state) {
    MiddleRecords entries(Database(state.range(0)), {RecordKind::Calendar});
    for (auto _ : state) {
        SaveEntryInTheMiddle(state, entries);
        benchmark::DoNotOptimize(
            CheckCalendarSignals(entries.Text(), CalendarDay{21, 12, 2026}, TimeOfDay{12, 0})
                .size());
    }
}
BENCHMARK(BM_CalendarSignalScan)->Apply(Sizes);

// The digest of the calendar made from the lines of every entry: what the first of its readers
// after the login pays.
void BM_CalendarDigestOfAFreshText(benchmark::State& state) {
    const DatabaseText& full = Database(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        DatabaseText text = full;
        text.KeepKindDigest(std::size_t(RecordKind::Calendar), nullptr);
        state.ResumeTiming();
        benchmark::DoNotOptimize(CalendarDigestOf(text)->Entries().size());
        state.PauseTiming();
        text = DatabaseText();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CalendarDigestOfAFreshText)->Apply(Sizes);

// The tick after the signal of an entry in the middle was switched: the watch takes the entries
// by signal time again from the digest, which reads again only that entry.
void BM_FirstTickAfterACalendarEdit(benchmark::State& state) {
    DatabaseText text = Database(state.range(0));
    const std::shared_ptr<const TagIndex::TagLines> tags =
        text.TagLines(std::size_t(RecordKind::Calendar));
    const std::size_t entry = (*tags)[tags->size() / 2];
    CalendarSignalWatch watch;
    watch.Check(text, CalendarDay{21, 12, 2026}, TimeOfDay{12, 0});
    bool flip = false;
    for (auto _ : state) {
        text.SetLine(entry + calendar_line::kSignalStatus, (flip = !flip) ? "1" : "0");
        benchmark::DoNotOptimize(
            watch.Check(text, CalendarDay{21, 12, 2026}, TimeOfDay{12, 0}).size());
    }
}
BENCHMARK(BM_FirstTickAfterACalendarEdit)->Apply(Sizes);

// The tick after an edit of a contact: the watch reads the calendar entries again only when an
// edit may have changed one of them.
void BM_FirstTickAfterAContactEdit(benchmark::State& state) {
    DatabaseText text = Database(state.range(0));
    std::size_t contact = 0;
    ForEachRecord(text, RecordKind::Contact, [&](std::size_t line) {
        if (contact == 0 && line > text.Size() / 2) {
            contact = line;
        }
    });
    CalendarSignalWatch watch;
    watch.Check(text, CalendarDay{21, 12, 2026}, TimeOfDay{12, 0});
    bool flip = false;
    for (auto _ : state) {
        text.SetLine(contact + 5, (flip = !flip) ? "edited" : "again");
        benchmark::DoNotOptimize(
            watch.Check(text, CalendarDay{21, 12, 2026}, TimeOfDay{12, 0}).size());
    }
}
BENCHMARK(BM_FirstTickAfterAContactEdit)->Apply(Sizes);

void BM_ComplexSearch(benchmark::State& state) {
    const DatabaseText& text = Database(state.range(0));
    const std::string query = Cp1251FromUtf8("договор");
    const std::vector<RecordKind> kinds(kRecordKinds.begin(), kRecordKinds.end());
    for (auto _ : state) {
        const auto rows = RunComplexSearch(text, query, kinds);
        benchmark::DoNotOptimize(rows.Value().size());
    }
}
BENCHMARK(BM_ComplexSearch)->Apply(Sizes);

// The same search over the text as a login leaves it: the lines where the file's bytes were
// decoded, not written one by one.
void BM_ComplexSearchAfterALogin(benchmark::State& state) {
    static std::map<std::int64_t, DatabaseText> read;
    auto found = read.find(state.range(0));
    if (found == read.end()) {
        DecodedText decoded = DecodeDatabaseText(EncodeDatabaseText(Database(state.range(0))));
        found = read.emplace(state.range(0), std::move(decoded.text)).first;
    }
    const std::string query = Cp1251FromUtf8("договор");
    const std::vector<RecordKind> kinds(kRecordKinds.begin(), kRecordKinds.end());
    for (auto _ : state) {
        const auto rows = RunComplexSearch(found->second, query, kinds);
        benchmark::DoNotOptimize(rows.Value().size());
    }
}
BENCHMARK(BM_ComplexSearchAfterALogin)->Apply(Sizes);

// The Today list the first time it is shown after an entry was saved: the day's data of the
// calendar and the tasks made again.
void BM_TodayFilters(benchmark::State& state) {
    MiddleRecords entries(Database(state.range(0)), {RecordKind::Calendar});
    for (auto _ : state) {
        SaveEntryInTheMiddle(state, entries);
        const auto rows = RunTodayFilters(entries.Text(), CalendarDay{21, 12, 2026}, {});
        benchmark::DoNotOptimize(rows.Value().size());
    }
}
BENCHMARK(BM_TodayFilters)->Apply(Sizes);

// The edit of deleting a record: each round another record from the middle of the text.
void BM_DeleteInTheMiddle(benchmark::State& state) {
    MiddleRecords records(Database(state.range(0)));
    for (auto _ : state) {
        const MiddleRecords::Record& record = records.Next(state);
        if (DeleteRecord(records.Text(), record.kind, record.number).Value() != 1) {
            state.SkipWithError("the record was not deleted");
            break;
        }
    }
}
BENCHMARK(BM_DeleteInTheMiddle)->Apply(Sizes);

// The calendar's auto-delete: every one-off entry of a past date removed, many blocks at once.
// The digest of the calendar is there, as in the program, where the signal tick keeps it up to
// date (CalendarDigestOfAFreshText measures making it).
void BM_DeletePastEntries(benchmark::State& state) {
    const DatabaseText& full = Database(state.range(0));
    CalendarDigestOf(full);
    for (auto _ : state) {
        state.PauseTiming();
        DatabaseText text = full;
        state.ResumeTiming();
        const Result<int> removed = DeletePastCalendarEntries(text, CalendarDay{21, 12, 2026});
        if (!removed || *removed == 0) {
            state.SkipWithError("no entry removed");
            break;
        }
        state.PauseTiming();
        text = DatabaseText();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_DeletePastEntries)->Apply(Sizes);

// Saving an edited contact, each round another one from the middle: a new number from the
// counter file (written and synced: wall time), the old block out, the new at the end.
void BM_ReplaceInTheMiddle(benchmark::State& state) {
    Scratch scratch("replace");
    MiddleRecords contacts(Database(state.range(0)), {RecordKind::Contact});
    const DatabaseText& original = Database(state.range(0));
    const std::size_t tag = contacts.First().tagLine;
    const Lines fields(original.Lines().begin() + std::ptrdiff_t(tag + 2),
                       original.Lines().begin() + std::ptrdiff_t(tag + 25));
    for (auto _ : state) {
        const MiddleRecords::Record& contact = contacts.Next(state);
        const Result<RecordNumber> replaced = ReplaceRecord(
            contacts.Text(), RecordKind::Contact, contact.number, fields, scratch.Folder());
        if (!replaced) {
            state.SkipWithError("the replace failed");
            break;
        }
    }
}
BENCHMARK(BM_ReplaceInTheMiddle)->Apply(Sizes)->UseRealTime();

// 1,000 legacy contact files imported one by one into the database of the given size.
void BM_ImportLegacyContacts(benchmark::State& state) {
    Scratch scratch("import");
    const fs::path folder = scratch.Folder() / "legacy";
    fs::create_directories(folder);
    {
        std::ofstream list(folder / std::string(kLegacyListFile), std::ios::binary);
        for (int i = 0; i < 1000; ++i) {
            const std::string entry = "Legacy" + std::to_string(i) + " Name" + std::to_string(i);
            list << entry << "\r\n";
            std::ofstream file(LegacyRecordFile(folder, entry, kLegacyRecordExtension),
                               std::ios::binary);
            file << "Legacy" << i << "\r\nName" << i << "\r\n";
            for (int line = 3; line <= 21; ++line) {
                file << (line == 4 ? "+7 495 " + std::to_string(1000000 + i) : "") << "\r\n";
            }
        }
    }
    const Result<Lines> entries = ReadLegacyList(folder);
    if (!entries) {
        state.SkipWithError("the legacy list cannot be read");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        DatabaseText text = Database(state.range(0));
        state.ResumeTiming();
        for (const std::string& entry : *entries) {
            const auto imported = ImportLegacyContact(text, entry, folder, LegacyRelease::V2_0,
                                                      DuplicateMode::Skip, scratch.Folder());
            if (!imported) {
                state.SkipWithError(imported.Error().message.c_str());
                return;
            }
        }
    }
}
BENCHMARK(BM_ImportLegacyContacts)->Apply(Sizes)->Iterations(1)->UseRealTime();

// Every note and link exported as files (a fifth and a twentieth of the records), one file
// each, into folder; false after marking the benchmark failed.
bool ExportNotesAndLinks(benchmark::State& state, const fs::path& folder) {
    const DatabaseText& text = Database(state.range(0));
    const Result<ExportReport> notes = ExportNotes(text, folder);
    const Result<ExportReport> links = ExportLinks(text, folder);
    if (!notes || !links || !notes->failures.empty() || !links->failures.empty()) {
        state.SkipWithError("the export failed");
        return false;
    }
    state.counters["files"] = double(notes->written + links->written);
    return true;
}

// The first export, into empty folders (wall time, syncs included).
void BM_ExportNotesAndLinks(benchmark::State& state) {
    Scratch scratch("export");
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(scratch.Folder() / "export");
        state.ResumeTiming();
        if (!ExportNotesAndLinks(state, scratch.Folder())) {
            return;
        }
    }
}
BENCHMARK(BM_ExportNotesAndLinks)->Apply(Sizes)->Iterations(1)->UseRealTime();

// The same export again over the files of the last one, as when the user exports once more
// after a while.
void BM_ExportNotesAndLinksAgain(benchmark::State& state) {
    Scratch scratch("export-again");
    if (!ExportNotesAndLinks(state, scratch.Folder())) {
        return;
    }
    for (auto _ : state) {
        if (!ExportNotesAndLinks(state, scratch.Folder())) {
            return;
        }
    }
}
BENCHMARK(BM_ExportNotesAndLinksAgain)->Apply(Sizes)->Iterations(1)->UseRealTime();

}  // namespace
}  // namespace plendra::bench

BENCHMARK_MAIN();
