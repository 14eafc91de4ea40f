// The user database file form: any file decodes without fault, every decoder kernel and the
// decode-and-split path read it exactly as the plain decoder does, and what it decodes to is
// written and read back unchanged.

#include "fuzz_check.h"
#include "storage/base64.h"
#include "storage/database_file.h"
#include "storage/database_text.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view file(reinterpret_cast<const char*>(data), size);
    const plendra::DecodedFile decoded =
        plendra::DecodeDatabaseFile(file, plendra::base64::Kernel::Plain);
    FUZZ_CHECK(decoded.ok == (decoded.failedLine == 0));
    FUZZ_CHECK(decoded.bytes.size() <= size);
    for (const auto kernel : {plendra::base64::Kernel::Ssse3, plendra::base64::Kernel::Avx2}) {
        if (!plendra::base64::KernelSupported(kernel)) {
            continue;
        }
        const plendra::DecodedFile fast = plendra::DecodeDatabaseFile(file, kernel);
        FUZZ_CHECK(fast.bytes == decoded.bytes);
        FUZZ_CHECK(fast.ok == decoded.ok);
        FUZZ_CHECK(fast.failedLine == decoded.failedLine);
        FUZZ_CHECK(fast.failedColumn == decoded.failedColumn);
    }
    const plendra::DecodedText split = plendra::DecodeDatabaseText(file);
    FUZZ_CHECK(split.ok == decoded.ok);
    FUZZ_CHECK(split.failedLine == decoded.failedLine);
    FUZZ_CHECK(split.failedColumn == decoded.failedColumn);
    FUZZ_CHECK(split.text.Lines() == plendra::DatabaseText::FromBytes(decoded.bytes).Lines());
    const plendra::DecodedFile again =
        plendra::DecodeDatabaseFile(plendra::EncodeDatabaseFile(decoded.bytes));
    FUZZ_CHECK(again.ok);
    FUZZ_CHECK(again.bytes == decoded.bytes);
    return 0;
}
