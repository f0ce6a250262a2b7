#include "tests/platform/winsock/LoopbackOnly.h"

#include <net/if.h>

#include <cstring>

namespace winsocktest {

bool OnlyLoopbackIsPresent()
{
    struct if_nameindex* interfaces = ::if_nameindex();
    if (interfaces == nullptr)
        return false;
    bool onlyLoopback = true;
    for (const struct if_nameindex* entry = interfaces; entry->if_index != 0; ++entry)
        onlyLoopback = onlyLoopback && std::strcmp(entry->if_name, "lo") == 0;
    ::if_freenameindex(interfaces);
    return onlyLoopback;
}

} // namespace winsocktest
