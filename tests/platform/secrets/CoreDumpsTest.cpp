#include "platform/secrets/CoreDumps.h"

#include <gtest/gtest.h>

#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace platform::secrets {
namespace {

// The setting holds for the whole process, so the check runs in a child of its own; the exit
// status says which part failed.
int InChild(int (*check)())
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(check());
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100;
}

TEST(CoreDumpsTest, TheProcessIsNoLongerDumpableAfterward)
{
    EXPECT_EQ(InChild([] {
                  // Dumpable to start with, else the check proves nothing.
                  if (::prctl(PR_SET_DUMPABLE, 1) != 0 || ::prctl(PR_GET_DUMPABLE) != 1)
                      return 1;
                  KeepOutOfCoreDumps();
                  if (::prctl(PR_GET_DUMPABLE) != 0)
                      return 2;
                  // A second call, as a second password read makes, leaves it so.
                  KeepOutOfCoreDumps();
                  return ::prctl(PR_GET_DUMPABLE) == 0 ? 0 : 3;
              }),
              0);
}

} // namespace
} // namespace platform::secrets
