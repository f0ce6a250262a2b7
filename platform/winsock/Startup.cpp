#include "platform/winsock/Startup.h"

#include "platform/winsock/HostLookup.h"
#include "platform/winsock/LastError.h"
#include "platform/winsock/SocketTable.h"

#include <cstring>

namespace platform::winsock {
namespace {

constexpr WORD kVersion11 = 0x0101; // low byte major, high byte minor
constexpr unsigned short kMaxSockets = 1024;

int& StartCount()
{
    static int count = 0;
    return count;
}

void Describe(WSADATA& data)
{
    std::memset(&data, 0, sizeof data);
    data.wVersion = kVersion11;
    data.wHighVersion = kVersion11;
    std::strcpy(data.szDescription, "Gorvane Sockets 1.1");
    std::strcpy(data.szSystemStatus, "Running");
    data.iMaxSockets = kMaxSockets;
    data.iMaxUdpDg = 0;
    data.lpVendorInfo = nullptr;
}

} // namespace

int Startup(WORD version, WSADATA* data)
{
    if (data == nullptr)
        return kWSAEFAULT;
    const int major = version & 0xFF;
    const int minor = version >> 8;
    Describe(*data);
    // This library speaks 1.1 only: a request for 1.0 cannot be met; anything later gets 1.1.
    if (major < 1 || (major == 1 && minor < 1))
        return kWSAVERNOTSUPPORTED;
    ++StartCount();
    return 0;
}

int Cleanup()
{
    if (StartCount() == 0)
        return Fail(kWSANOTINITIALISED, kSOCKET_ERROR);
    if (--StartCount() == 0) {
        CancelAllHostLookups();
        CloseAllSockets();
    }
    return 0;
}

bool IsStarted()
{
    return StartCount() > 0;
}

} // namespace platform::winsock
