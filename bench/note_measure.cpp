// The wait of adding a note to a large database, through the window's own controls, and beside
// it the floor of that wait: every save writes the whole file and syncs it.
//   plendra-note-measure FILE.tdb PASSWORD [ROUNDS]
// FILE.tdb becomes the user's database (make it with plendra-make-large-db and a cheap
// --iterations: the login is not timed). Each round opens the note editor from the notes page's
// button, types a title and a line, presses "Сохранить" and waits until the notes list has the
// note; then the file the save wrote is written again into a new file with one write and synced
// once, which is what no save can do without. Prints the median of each over ROUNDS rounds (5 by
// default) and their ratio.

#include "app/main_form.h"
#include "records/newnote.h"
#include "records/notes_page.h"
#include "storage/atomic_write.h"
#include "storage/line_file.h"
#include "support/program_fixture.h"
#include "widgets/report_view.h"

#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::time_point start, Clock::time_point end) {
    return std::chrono::duration<double, std::milli>(end - start).count();
}

// The bytes written into a new file with one write and synced once: what any save must do.
bool WriteAndSync(const std::filesystem::path& file, std::string_view bytes) {
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) {
        return false;
    }
    bool written = true;
    while (written && !bytes.empty()) {
        const ssize_t count = ::write(fd, bytes.data(), bytes.size());
        written = count > 0;
        if (written) {
            bytes.remove_prefix(std::size_t(count));
        }
    }
    written = written && ::fsync(fd) == 0;
    return ::close(fd) == 0 && written;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc != 3 && argc != 4) {
        std::cerr << "Использование: plendra-note-measure FILE.tdb PASSWORD [ROUNDS]\n";
        return 2;
    }
    const int rounds = argc == 4 ? std::max(1, std::stoi(argv[3])) : 5;
    const QString name = QStringLiteral("bench");
    const QString password = QString::fromLocal8Bit(argv[2]);
    plendra::test::ProgramFixture program;
    if (!program.CreateUser(name, password)) {
        return 2;
    }
    const std::filesystem::path folder = program.folder.Path().toStdString();
    const std::filesystem::path database = folder / "db" / "bench.tdb";
    std::filesystem::copy_file(argv[1], database,
                               std::filesystem::copy_options::overwrite_existing);
    // New notes take numbers after those of the generated records.
    if (!plendra::WriteFileAtomically(folder / "db" / "counter.tpc", "100000000\r\n")) {
        return 2;
    }
    if (!program.LogIn(name, password) || !program.Main().isEnabled()) {
        std::cerr << "the login failed\n";
        return 1;
    }
    plendra::TForm1& window = program.Main();
    window.ShowPage(plendra::TForm1::kNotesPage);
    plendra::test::EditorControls editor(program.Windows().NoteEditor());
    QLineEdit& caption =
        plendra::test::Control<QLineEdit>(editor.window, QStringLiteral("Caption"));
    QPlainTextEdit& note =
        plendra::test::Control<QPlainTextEdit>(editor.window, QStringLiteral("Note"));
    QAction& newNote = plendra::test::Control<QAction>(window, QStringLiteral("ToolButton18"));

    std::vector<double> adds;
    std::vector<double> floors;
    for (int round = 1; round <= rounds; ++round) {
        const int before = window.NotesPage().ViewWithRows().RowCount();
        const Clock::time_point start = Clock::now();
        newNote.trigger();
        caption.setText(QStringLiteral("Замер %1").arg(round));
        note.setPlainText(QStringLiteral("строка заметки"));
        editor.Save();
        const int after = window.NotesPage().ViewWithRows().RowCount();
        adds.push_back(Milliseconds(start, Clock::now()));
        if (after != before + 1 || !window.isEnabled()) {
            std::cerr << "the note was not listed\n";
            return 1;
        }

        const plendra::Result<std::string> saved = plendra::ReadFileBytes(database);
        if (!saved) {
            std::cerr << saved.Error().message << "\n";
            return 1;
        }
        const Clock::time_point written = Clock::now();
        if (!WriteAndSync(folder / "floor.tdb", *saved)) {
            std::cerr << "the floor file cannot be written\n";
            return 1;
        }
        floors.push_back(Milliseconds(written, Clock::now()));
    }
    std::printf(
        "add a note until listed %.1f ms; the file written and synced once %.1f ms; "
        "ratio %.2f (medians of %d)\n",
        Median(adds), Median(floors), Median(adds) / Median(floors), rounds);
    return 0;
}
