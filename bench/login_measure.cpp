// The whole login in the window, timed and weighed: the login window's own controls, the file
// read and decoded, the password checked, the lists filled, as a user logs in.
//   plendra-login-measure [FILE.tdb PASSWORD [--core]]
// FILE.tdb becomes the user's database (make it with plendra-make-large-db and a cheap
// --iterations, so the password check is negligible); without it the user logs in to the new
// database of the shipped template, the empty login. Prints the time of the login, the
// resident set before and after and its high-water mark, and the size of the decoded text.
// --core: the storage core's load alone (LoadDatabase into a text), without the windows.

#include "app/main_form.h"
#include "resident_set.h"
#include "storage/database_text.h"
#include "storage/user_database.h"
#include "support/program_fixture.h"

#include <QApplication>

#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

using plendra::bench::ResetHighWater;
using plendra::bench::StatusKilobytes;

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const bool coreOnly = argc == 4 && std::string(argv[3]) == "--core";
    if (argc != 1 && argc != 3 && !coreOnly) {
        std::cerr << "Использование: plendra-login-measure [FILE.tdb PASSWORD [--core]]\n";
        return 2;
    }
    const QString name = QStringLiteral("bench");
    const QString password = argc == 3 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("test");
    plendra::test::ProgramFixture program;
    if (!program.CreateUser(name, password)) {
        return 2;
    }
    if (argc >= 3) {
        const std::filesystem::path target =
            std::filesystem::path(program.folder.Path().toStdString()) / "db" / "bench.tdb";
        std::filesystem::copy_file(argv[1], target,
                                   std::filesystem::copy_options::overwrite_existing);
    }
    malloc_trim(0);
    ResetHighWater();
    const long rssBefore = StatusKilobytes("VmRSS");
    plendra::DatabaseText loaded;
    const auto start = std::chrono::steady_clock::now();
    const bool entered =
        coreOnly
            ? plendra::LoadDatabase(loaded, "bench", argv[2], program.folder.Path().toStdString(),
                                    plendra::test::ProgramFixture::kTestVerifierIterations)
                      .outcome == plendra::LoadOutcome::Loaded
            : program.LogIn(name, password) && program.Main().isEnabled();
    const auto end = std::chrono::steady_clock::now();
    if (!entered) {
        std::cerr << "the login failed\n";
        return 1;
    }
    const long rssAfter = StatusKilobytes("VmRSS");
    const long highWater = StatusKilobytes("VmHWM");
    const plendra::DatabaseText& text = coreOnly ? loaded : program.Main().Database();
    std::size_t decoded = 0;
    for (std::size_t i = 0; i < text.Size(); ++i) {
        decoded += text.Line(i).size() + 2;
    }
    std::printf(
        "login %.1f ms; lines %zu, decoded %.1f MB; VmRSS %.1f -> %.1f MB (+%.1f MB), "
        "VmHWM %.1f MB\n",
        std::chrono::duration<double, std::milli>(end - start).count(), text.Size(),
        double(decoded) / 1e6, rssBefore / 1024.0, rssAfter / 1024.0,
        (rssAfter - rssBefore) / 1024.0, highWater / 1024.0);
    return 0;
}
