// The vCard and iCalendar imports of files of 1,000, 10,000 and 100,000 contacts and of as many
// calendar entries (and a task for every fourth), into the shipped template database, as the
// windows run them: one open change, its final save apart. Besides the time, each reports the
// file's size and the growth of the resident set while it ran, as a multiple of the file.
//
// The counter of record numbers lies in memory (/dev/shm where there is one): every record
// takes a number from it, and on a disk each of those writes waits for its sync.

#include "exchange/contact_vcard.h"
#include "exchange/icalendar.h"
#include "record_counts.h"
#include "resident_set.h"
#include "storage/line_file.h"
#include "storage/record_counter.h"

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

namespace plendra::bench {
namespace {

namespace fs = std::filesystem;

DatabaseText TemplateDatabase() {
    const Result<Lines> read = ReadLineFile(PLENDRA_TEMPLATE_DATABASE);
    return DatabaseText(read.Ok() ? *read : Lines(79, "0"));
}

// The program folder of the counter, removed at exit.
class CounterFolder {
  public:
    CounterFolder() {
        std::error_code failed;
        const fs::path base =
            fs::is_directory("/dev/shm", failed) ? fs::path("/dev/shm") : fs::temp_directory_path();
        folder_ = base / ("plendra-import-bench-" + std::to_string(::getpid()));
        fs::create_directories(folder_ / "db");
        std::ofstream(CounterPath(folder_)) << "1000\r\n";
    }
    ~CounterFolder() {
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }
    const fs::path& Folder() const { return folder_; }

  private:
    fs::path folder_;
};

// Contacts as another address book writes them: names, two telephones, an address, e-mail,
// a note and a birthday; one of a hundred groups, or, every tenth, a group of its own.
std::string VCardFile(std::int64_t contacts) {
    std::string file;
    for (std::int64_t i = 0; i < contacts; ++i) {
        const std::string n = std::to_string(i);
        const std::string group = i % 10 == 0 ? "Группа " + n : "Группа " + std::to_string(i % 100);
        file += "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Фамилия" + n + ";Имя" + std::to_string(i % 97) +
                ";Отчество;;\r\nFN:Имя Фамилия" + n + "\r\nTEL;TYPE=VOICE:+7 495 " +
                std::to_string(1000000 + i) + "\r\nTEL;TYPE=CELL:+7 916 " +
                std::to_string(2000000 + i) + "\r\nADR;TYPE=HOME:;;ул. Ленина\\, д. " +
                std::to_string(i % 200) + ";Москва;;" + std::to_string(101000 + i % 900) +
                ";Россия\r\nEMAIL;TYPE=INTERNET:user" + n + "@example.ru\r\nNOTE:Заметка " + n +
                ": позвонить после обеда\\, обсудить договор\r\nBDAY:1980-03-05\r\nCATEGORIES:" +
                group + "\r\nEND:VCARD\r\n";
    }
    return file;
}

// Events as another calendar writes them: times, a summary, one of a hundred places (every
// tenth a place of its own) and twenty categories, every fifth repeating weekly, every third
// with an alarm; a task for every fourth event.
std::string ICalendarFile(std::int64_t events) {
    std::string file = "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Other//Calendar//RU\r\n";
    for (std::int64_t i = 0; i < events; ++i) {
        const std::string n = std::to_string(i);
        const std::string day = std::to_string(10 + i % 18);
        const std::string place =
            i % 10 == 0 ? "Переговорная " + n : "Переговорная " + std::to_string(i % 100);
        file += "BEGIN:VEVENT\r\nUID:event-" + n + "@example.ru\r\nDTSTAMP:20260101T000000Z\r\n" +
                "DTSTART:202603" + day + "T100000\r\nDTEND:202603" + day +
                "T110000\r\nSUMMARY:Встреча " + n + " по проекту\r\nLOCATION:" + place +
                "\r\nCATEGORIES:Работа " + std::to_string(i % 20) + "\r\n";
        if (i % 5 == 0) {
            file += "RRULE:FREQ=WEEKLY\r\n";
        }
        if (i % 3 == 0) {
            file +=
                "BEGIN:VALARM\r\nACTION:DISPLAY\r\nTRIGGER:-PT15M\r\nDESCRIPTION:Встреча\r\n"
                "END:VALARM\r\n";
        }
        file += "END:VEVENT\r\n";
        if (i % 4 == 0) {
            file += "BEGIN:VTODO\r\nUID:todo-" + n + "@example.ru\r\nSUMMARY:Задача " + n +
                    "\r\nPRIORITY:5\r\nDUE;VALUE=DATE:202604" + day + "\r\nEND:VTODO\r\n";
        }
    }
    return file + "END:VCALENDAR\r\n";
}

// Imports file into a fresh template database in each round, in one open change undone
// afterwards; the counters: the file in MB, and the resident set's growth over the import, in
// MB and per byte of the file.
void RunImport(
    benchmark::State& state, const std::string& file,
    const std::function<bool(DatabaseText&, const std::string&, const fs::path&)>& import) {
    const CounterFolder counter;
    long grown = 0;
    for (auto _ : state) {
        state.PauseTiming();
        DatabaseText text = TemplateDatabase();
        text.BeginChange();
        ::malloc_trim(0);
        const long before = StatusKilobytes("VmRSS");
        ResetHighWater();
        state.ResumeTiming();
        const bool imported = import(text, file, counter.Folder());
        state.PauseTiming();
        grown = std::max(grown, StatusKilobytes("VmHWM") - before);
        text.UndoChange();
        state.ResumeTiming();
        if (!imported) {
            state.SkipWithError("the import failed");
            return;
        }
    }
    state.counters["file_MB"] = double(file.size()) / 1e6;
    state.counters["peak_MB"] = double(grown) / 1e3;
    state.counters["peak_per_file_byte"] = double(grown) * 1e3 / double(file.size());
}

void Sizes(benchmark::internal::Benchmark* b) {
    AtRecordCounts(b);
}

void BM_ImportVCards(benchmark::State& state) {
    const std::int64_t contacts = state.range(0);
    RunImport(state, VCardFile(contacts),
              [contacts](DatabaseText& text, const std::string& file, const fs::path& folder) {
                  const Result<VCardImport> added = ImportVCards(text, file, "bench.vcf", folder);
                  return added.Ok() && added->contacts == contacts;
              });
}
BENCHMARK(BM_ImportVCards)->Apply(Sizes);

void BM_ImportICalendar(benchmark::State& state) {
    const std::int64_t events = state.range(0);
    RunImport(state, ICalendarFile(events),
              [events](DatabaseText& text, const std::string& file, const fs::path& folder) {
                  const Result<ICalendarImport> added =
                      ImportICalendar(text, file, "bench.ics", folder, {1, 3, 2026});
                  return added.Ok() && added->entries == events;
              });
}
BENCHMARK(BM_ImportICalendar)->Apply(Sizes);

}  // namespace
}  // namespace plendra::bench

BENCHMARK_MAIN();
