#pragma once

#include <cstddef>

namespace plendra {

// Asks the system for the pages of [begin, end) in one go, ahead of writing them all: where a
// page fault per page costs more than the write itself (large buffers filled once, such as a
// decoded database file), this saves most of that cost. Only whole pages inside the range are
// asked for; where the system cannot do it, the pages come one fault at a time as before.
void ProvidePagesForWriting(char* begin, char* end);

}  // namespace plendra
