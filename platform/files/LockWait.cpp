#include "platform/files/LockWait.h"

#include <thread>

namespace platform::files {

void RetryWhileLocked(std::chrono::milliseconds timeout, const std::function<bool()>& attempt)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    // Locks give no notice when they are let go, so the holder is asked again and again.
    while (!attempt() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

} // namespace platform::files
