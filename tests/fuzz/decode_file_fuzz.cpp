// The user database file form: any file decodes without fault, and what it decodes to is
// written and read back unchanged.

#include "fuzz_check.h"
#include "storage/database_file.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view file(reinterpret_cast<const char*>(data), size);
    const plendra::DecodedFile decoded = plendra::DecodeDatabaseFile(file);
    FUZZ_CHECK(decoded.ok == (decoded.failedLine == 0));
    FUZZ_CHECK(decoded.bytes.size() <= size);
    const plendra::DecodedFile again =
        plendra::DecodeDatabaseFile(plendra::EncodeDatabaseFile(decoded.bytes));
    FUZZ_CHECK(again.ok);
    FUZZ_CHECK(again.bytes == decoded.bytes);
    return 0;
}
