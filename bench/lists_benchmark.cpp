// The five lists of the main window filled from generated databases of 1,000, 10,000 and
// 100,000 records, offscreen: the row texts, their sort and the Qt models of the list views,
// as after a login, and the refill of the one list a change touched, as after saving a note.

#include "app/main_form.h"
#include "calendar/calendar_page.h"
#include "contacts/contacts_page.h"
#include "large_database.h"
#include "record_counts.h"
#include "records/links_page.h"
#include "records/notes_page.h"
#include "records/tasks_page.h"
#include "storage/line_file.h"
#include "support/program_fixture.h"

#include <benchmark/benchmark.h>
#include <QApplication>
#include <QByteArray>

#include <cstdint>

namespace plendra::bench {
namespace {

test::ProgramFixture* program = nullptr;
std::int64_t loadedRecords = -1;

// The logged-in user's database replaced by the generated one of n records, as a login leaves
// it.
TForm1& MainWithRecords(std::int64_t n) {
    if (loadedRecords != n) {
        const Result<Lines> templateLines = ReadLineFile(PLENDRA_TEMPLATE_DATABASE);
        // The user's own verifier, so that the text logs in again once it is written.
        const std::string verifier(program->Main().Database().Line(DatabaseText::kVerifierLine));
        DatabaseText made = MakeLargeDatabase(templateLines.Ok() ? *templateLines : Lines(79, "0"),
                                              std::size_t(n), verifier);
        program->EditDatabase([&made](DatabaseText& text) { text.Assign(std::move(made)); });
        loadedRecords = n;
    }
    return program->Main();
}

// Wall time: the sort keys of a long list are made on several threads, whose time the CPU
// time of this one leaves out.
void Sizes(benchmark::internal::Benchmark* b) {
    AtRecordCounts(b)->UseRealTime();
}

// The lists of hidden pages make their rows only when asked for them: asked here, so that every
// list is filled in each iteration.
void MakeEveryList(const TForm1& main) {
    main.ContactsPage().ViewWithRows();
    main.NotesPage().ViewWithRows();
    main.CalendarPage().ViewWithRows();
    main.LinksPage().ViewWithRows();
    main.TasksPage().ViewWithRows();
}

void BM_FillAllListModels(benchmark::State& state) {
    TForm1& main = MainWithRecords(state.range(0));
    for (auto _ : state) {
        main.RefreshAllLists();
        MakeEveryList(main);
    }
}
BENCHMARK(BM_FillAllListModels)->Apply(Sizes);

void BM_RefillNotesList(benchmark::State& state) {
    TForm1& main = MainWithRecords(state.range(0));
    for (auto _ : state) {
        main.RefreshLists({RecordKind::Note});
        main.NotesPage().ViewWithRows();
    }
}
BENCHMARK(BM_RefillNotesList)->Apply(Sizes);

}  // namespace
}  // namespace plendra::bench

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    {
        plendra::test::ProgramFixture fixture;
        fixture.LogInNewUser(QStringLiteral("Анна"), QStringLiteral("пароль"));
        plendra::bench::program = &fixture;
        benchmark::RunSpecifiedBenchmarks();
        plendra::bench::program = nullptr;
    }
    benchmark::Shutdown();
    return 0;
}
