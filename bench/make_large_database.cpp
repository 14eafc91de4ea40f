// Writes a large user database file for timing the program with a realistic amount of data:
//   plendra-make-large-db OUT.tdb [RECORDS] [PASSWORD]
// (100000 records and the password "test" by default). The counter file of the program folder
// must then hold at least RECORDS so that new records get fresh numbers.

#include "large_database.h"
#include "storage/database_file.h"
#include "storage/line_file.h"
#include "storage/password.h"

#include <iostream>
#include <string>

int main(int argc, char** argv) {
    if (argc < 2 || argc > 4) {
        std::cerr << "Использование: plendra-make-large-db OUT.tdb [RECORDS] [PASSWORD]\n";
        return 2;
    }
    const std::size_t records = argc > 2 ? std::stoul(argv[2]) : 100000;
    const std::string password = argc > 3 ? argv[3] : "test";
    const auto templateLines = plendra::ReadLineFile(PLENDRA_TEMPLATE_DATABASE);
    if (!templateLines) {
        std::cerr << templateLines.Error().message << "\n";
        return 2;
    }
    const plendra::DatabaseText text = plendra::bench::MakeLargeDatabase(
        *templateLines, records, plendra::MakePasswordVerifier(password));
    const auto written = plendra::WriteFileAtomically(
        argv[1], plendra::EncodeDatabaseFile(plendra::JoinLines(text.Lines())));
    if (!written) {
        std::cerr << written.Error().message << "\n";
        return 2;
    }
    std::cout << argv[1] << ": " << text.Size() << " lines, " << records << " records\n";
    return 0;
}
