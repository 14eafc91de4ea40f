#include "storage/memory_pages.h"

#include <cstdint>

#include <sys/mman.h>
#include <unistd.h>

namespace plendra {

void ProvidePagesForWriting(char* begin, char* end) {
#if defined(MADV_POPULATE_WRITE)
    static const auto page = std::uintptr_t(::sysconf(_SC_PAGESIZE));
    const std::uintptr_t first = (std::uintptr_t(begin) + page - 1) / page * page;
    const std::uintptr_t last = std::uintptr_t(end) / page * page;
    if (last > first) {
        // A failure (an older system) only means the pages come one fault at a time.
        (void)::madvise(reinterpret_cast<void*>(first), last - first, MADV_POPULATE_WRITE);
    }
#else
    (void)begin;
    (void)end;
#endif
}

}  // namespace plendra
