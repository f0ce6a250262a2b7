#include "platform/system/Random.h"

#include <cstring>

namespace platform::system {

std::uint64_t RandomNumber()
{
    std::byte bytes[sizeof(std::uint64_t)];
    RandomBytes(bytes);
    std::uint64_t number = 0;
    std::memcpy(&number, bytes, sizeof number);
    return number;
}

} // namespace platform::system
