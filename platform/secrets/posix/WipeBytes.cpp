#include "platform/secrets/Wipe.h"

#include <string.h>

namespace platform::secrets {

void WipeBytes(void* bytes, std::size_t count)
{
    if (count > 0)
        ::explicit_bzero(bytes, count);
}

} // namespace platform::secrets
