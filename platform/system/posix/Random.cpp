#include "platform/system/Random.h"

#include <sys/random.h>

#include <cerrno>
#include <cstdlib>

namespace platform::system {

void RandomBytes(std::span<std::byte> buffer)
{
    std::size_t done = 0;
    while (done < buffer.size()) {
        const ssize_t got = ::getrandom(buffer.data() + done, buffer.size() - done, 0);
        if (got > 0) {
            done += static_cast<std::size_t>(got);
            continue;
        }
        // A signal may cut the wait for the pool; anything else means the system has no
        // randomness to give, and a name made without it could repeat.
        if (got < 0 && errno == EINTR)
            continue;
        std::abort();
    }
}

} // namespace platform::system
