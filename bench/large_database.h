#pragma once

#include "storage/database_text.h"

#include <cstddef>

namespace plendra::bench {

// A plausible database text with `records` record blocks of all five kinds (mostly contacts),
// numbered 1 to records, after the header and list blocks of templateLines (the shipped
// template database); line 62 gets verifier.
DatabaseText MakeLargeDatabase(const Lines& templateLines, std::size_t records,
                               const std::string& verifier);

}  // namespace plendra::bench
