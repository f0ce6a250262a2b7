#include "platform/secrets/Wipe.h"

namespace platform::secrets {

void Wipe(std::string& text)
{
    WipeBytes(text.data(), text.capacity());
    text.clear();
}

} // namespace platform::secrets
