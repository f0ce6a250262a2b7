#pragma once

#include <chrono>

namespace platform::files {

// Takes an exclusive flock lock on an open file, trying without blocking again and again until
// `timeout` has passed: 0, or the errno of the failure (EWOULDBLOCK when another holds it).
int LockExclusively(int fd, std::chrono::milliseconds timeout);

} // namespace platform::files
