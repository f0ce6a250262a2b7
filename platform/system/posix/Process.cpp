#include "platform/system/Process.h"

#include <unistd.h>

namespace platform::system {

std::uint64_t ProcessId()
{
    return static_cast<std::uint64_t>(::getpid());
}

} // namespace platform::system
