// The system's preferred random source (the one behind CryptGenRandom and rand_s).
#include "platform/system/Random.h"

#include <windows.h>

#include <bcrypt.h>

#include <algorithm>
#include <cstdlib>

namespace platform::system {

void RandomBytes(std::span<std::byte> buffer)
{
    // A name made without randomness could repeat: without it the program stops.
    constexpr std::size_t kMostAtOnce = 0x7FFFFFFF;
    for (std::size_t done = 0; done < buffer.size();) {
        const std::size_t piece = std::min(buffer.size() - done, kMostAtOnce);
        if (::BCryptGenRandom(nullptr, reinterpret_cast<PUCHAR>(buffer.data() + done), static_cast<ULONG>(piece),
                              BCRYPT_USE_SYSTEM_PREFERRED_RNG) != 0)
            std::abort();
        done += piece;
    }
}

} // namespace platform::system
