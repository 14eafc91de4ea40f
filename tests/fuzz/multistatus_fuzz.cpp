// A server's multistatus answer on any bytes: read or refused with a message, within the
// reader's bounds; what it reads has an href for every response.

#include "fuzz_check.h"
#include "sync/dav_names.h"
#include "sync/multistatus.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view body(reinterpret_cast<const char*>(data), size);
    const plendra::Result<plendra::Multistatus> read = plendra::ReadMultistatus(body);
    if (!read) {
        FUZZ_CHECK(!read.Error().message.empty());
        return 0;
    }
    for (const plendra::DavResponse& response : read->responses) {
        FUZZ_CHECK(!response.href.empty());
        (void)response.FoundText(plendra::kDavNs, "getetag");
        (void)response.Found(plendra::kCalDavNs, "calendar-data");
    }
    return 0;
}
