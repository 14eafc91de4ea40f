#pragma once

#include <cstddef>

namespace plendra {

// Keeps what the process holds in memory (a typed password, a decoded database) out of core
// files: no core dump of it is written (RLIMIT_CORE 0) and it is not dumpable (PR_SET_DUMPABLE
// 0, which also keeps other processes of the account from reading its memory). Run first thing
// by the program and by plendra-cli; false when either could not be switched off.
bool SwitchOffCoreDumps();

// Overwrites size bytes at data with zeros, in a way the compiler cannot drop as a dead store:
// for every copy of a secret the program made, once it is no longer needed.
void WipeSecret(void* data, std::size_t size);

}  // namespace plendra
