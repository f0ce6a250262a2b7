#include "platform/console/Terminal.h"

#include "tests/support/InChild.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

namespace platform::console {
namespace {

TEST(TerminalTest, TellsATerminalFromAPipeAndAFile)
{
    // The standard streams are the whole process's: each arrangement is made in a child of its
    // own, and its exit status says which check failed.
    EXPECT_EQ(testsupport::ExitStatusInChild([] {
                  const int master = ::posix_openpt(O_RDWR | O_NOCTTY);
                  if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0)
                      return 1;
                  const int terminal = ::open(::ptsname(master), O_RDWR | O_NOCTTY);
                  int pipe[2];
                  const int file = ::open("/dev/null", O_WRONLY);
                  if (terminal < 0 || ::pipe(pipe) != 0 || file < 0)
                      return 2;
                  if (::dup2(terminal, STDERR_FILENO) < 0 || ::dup2(pipe[1], STDOUT_FILENO) < 0 ||
                      ::dup2(file, STDIN_FILENO) < 0)
                      return 3;
                  if (!IsTerminal(StandardStream::Error))
                      return 4;
                  if (IsTerminal(StandardStream::Output))
                      return 5;
                  if (IsTerminal(StandardStream::Input))
                      return 6;
                  // The other way round.
                  if (::dup2(terminal, STDOUT_FILENO) < 0 || ::dup2(pipe[1], STDERR_FILENO) < 0)
                      return 7;
                  return IsTerminal(StandardStream::Output) && !IsTerminal(StandardStream::Error) ? 0 : 8;
              }),
              0);
}

} // namespace
} // namespace platform::console
