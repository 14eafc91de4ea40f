#pragma once

#include <cstddef>

namespace plendra::test {

// The bytes operator new has handed out in this process so far: the work of a step that makes
// or copies texts, counted instead of timed (this test program replaces operator new).
std::size_t AllocatedBytes();

}  // namespace plendra::test
