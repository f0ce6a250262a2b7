#include "net/velasock/WinsockEntries.h"

namespace net {

WinsockEntries& Winsock()
{
    static WinsockEntries entries;
    return entries;
}

} // namespace net
