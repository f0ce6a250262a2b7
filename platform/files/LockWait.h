#pragma once

#include <chrono>
#include <functional>

namespace platform::files {

// How long a writer waits for a file or folder that another writer holds: long enough for
// another program to finish writing a rule, short enough for a person waiting on a button.
inline constexpr std::chrono::milliseconds kLockWait{2000};

// Runs `attempt`, which takes a lock without blocking, again and again a few milliseconds
// apart, for as long as it answers that another holds the lock and `timeout` has not passed
// since the first try. `attempt` answers true when it is done, whether it got the lock or
// failed for another reason, and keeps its own outcome.
void RetryWhileLocked(std::chrono::milliseconds timeout, const std::function<bool()>& attempt);

} // namespace platform::files
