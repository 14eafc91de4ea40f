/*
 * Hands out record numbers from a counter file whose first line holds the last number issued,
 * writing the raised number back before returning it, so a failed write issues none.
 */
#include "storage/record_counter.h"

#include "storage/integer_text.h"
#include "storage/line_file.h"

#include <limits>

namespace plendra {

std::filesystem::path CounterPath(const std::filesystem::path& base) {
    return base / "db" / "counter.tpc";
}

Result<RecordNumber> NextRecordNumber(const std::filesystem::path& base) {
    const std::filesystem::path file = CounterPath(base);
    Result<Lines> lines = ReadLineFile(file);
    if (!lines) {
        return lines.Error();
    }
    Lines counter = std::move(lines).Value();
    const std::string first = counter.empty() ? std::string() : counter.front();
    // An empty file gives an empty first line, which is no integer and ends here with the
    // conversion error.
    const Result<long long> issued = ParseInteger(first);
    if (!issued) {
        return issued.Error();
    }
    // The largest value is refused because adding 1 would overflow; 0 is valid and makes the next
    // number 1.
    if (*issued < 0 || *issued == std::numeric_limits<long long>::max()) {
        return Failure("Счётчик номеров записей в файле " + DisplayPath(file) + " повреждён: \"" +
                       first + "\".");
    }
    const RecordNumber next = *issued + 1;
    if (counter.empty()) {
        counter.emplace_back();
    }
    counter.front() = std::to_string(next);
    if (Result<void> written = WriteLineFile(file, counter, kPrivateFile); !written) {
        return written.Error();
    }
    return next;
}

}  // namespace plendra
