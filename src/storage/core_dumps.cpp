// Apart from the wiping of secrets, which needs libsodium: plendra-cli switches core dumps off
// without loading that library at every start.

#include "storage/secrets.h"

#include <sys/prctl.h>
#include <sys/resource.h>

namespace plendra {

bool SwitchOffCoreDumps() {
    const rlimit none{0, 0};
    const bool noCore = ::setrlimit(RLIMIT_CORE, &none) == 0;
    const bool notDumpable = ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) == 0;
    return noCore && notDumpable;
}

}  // namespace plendra
