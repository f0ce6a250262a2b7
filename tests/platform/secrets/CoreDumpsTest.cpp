#include "platform/secrets/CoreDumps.h"

#include "tests/support/InChild.h"

#include <gtest/gtest.h>

#include <sys/prctl.h>

namespace platform::secrets {
namespace {

TEST(CoreDumpsTest, TheProcessIsNoLongerDumpableAfterward)
{
    // The setting holds for the whole process: the check runs in a child of its own, and its
    // exit status says which part failed.
    EXPECT_EQ(testsupport::ExitStatusInChild([] {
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
