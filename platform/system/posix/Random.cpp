#include "platform/system/Random.h"

#include <sys/random.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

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

std::uint64_t RandomNumber()
{
    std::byte bytes[sizeof(std::uint64_t)];
    RandomBytes(bytes);
    std::uint64_t number = 0;
    std::memcpy(&number, bytes, sizeof number);
    return number;
}

} // namespace platform::system
