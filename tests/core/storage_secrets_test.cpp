#include "storage/secrets.h"

#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace plendra {
namespace {

// In a child process, so that this one stays as it was: what the program and plendra-cli run
// first leaves no core file possible and the process not dumpable.
TEST(Secrets, CoreDumpsAreSwitchedOff) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const bool switched = SwitchOffCoreDumps();
        rlimit core{};
        const bool read = ::getrlimit(RLIMIT_CORE, &core) == 0;
        const bool off = switched && read && core.rlim_cur == 0 && core.rlim_max == 0 &&
                         ::prctl(PR_GET_DUMPABLE, 0, 0, 0, 0) == 0;
        ::_exit(off ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
}  // namespace plendra
