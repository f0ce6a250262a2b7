#include "platform/secrets/Wipe.h"

#include <windows.h>

namespace platform::secrets {

void WipeBytes(void* bytes, std::size_t count)
{
    // The system's own zeroing, which the compiler does not drop.
    ::SecureZeroMemory(bytes, count);
}

} // namespace platform::secrets
