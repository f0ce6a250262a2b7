#pragma once

#include <functional>

namespace testsupport {

// Runs `check` in a child process of its own and answers the status it exits with (100 when it
// did not exit): for checks of a setting that holds for a whole process once made.
int ExitStatusInChild(const std::function<int()>& check);

} // namespace testsupport
