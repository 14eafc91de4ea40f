// The sync state reader on any bytes: refused with a message, or read into a state that the
// writer writes back to a text read as the same state.

#include "fuzz_check.h"
#include "sync/sync_state.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const plendra::Result<plendra::SyncState> read = plendra::ParseSyncState(text);
    if (!read) {
        FUZZ_CHECK(!read.Error().message.empty());
        return 0;
    }
    const std::string written = plendra::SyncStateText(*read);
    const plendra::Result<plendra::SyncState> again = plendra::ParseSyncState(written);
    FUZZ_CHECK(again && *again == *read);
    FUZZ_CHECK(plendra::SyncStateText(*again) == written);
    return 0;
}
