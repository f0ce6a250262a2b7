#include "platform/secrets/Wipe.h"

#include <string.h>

namespace platform::secrets {

void WipeBytes(void* bytes, std::size_t count)
{
    if (count > 0)
        ::explicit_bzero(bytes, count);
}

void Wipe(std::string& text)
{
    WipeBytes(text.data(), text.capacity());
    text.clear();
}

} // namespace platform::secrets
