#include "platform/system/Process.h"

#include <windows.h>

namespace platform::system {

std::uint64_t ProcessId()
{
    return ::GetCurrentProcessId();
}

} // namespace platform::system
