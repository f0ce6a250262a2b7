#include "tests/support/InChild.h"

#include <sys/wait.h>
#include <unistd.h>

namespace testsupport {

int ExitStatusInChild(const std::function<int()>& check)
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(check());
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100;
}

} // namespace testsupport
