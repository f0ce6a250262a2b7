// A stand-in for the sockets library that departs from the documented interface the way
// Wine's does: a closed socket's handle is given to the next socket at once, a cancelled
// look-up still answers, and the last error is left as it was by calls that succeed.
// Connecting succeeds at once and queues FD_CONNECT and FD_READ, as a server that greets.
#include "platform/loader/OrdinalExport.h"
#include "platform/messages/MessageQueue.h"
#include "platform/winsock/Api.h"

#include <cstring>

namespace {

using namespace platform::winsock;
namespace ws = platform::winsock;
namespace msg = platform::messages;

constexpr SOCKET kOnlyHandle = 7;
constexpr HANDLE kLookupHandle = 3;
// What every call that succeeds leaves behind: the error of some earlier call.
constexpr int kStaleError = kWSAENOTSOCK;

struct Selection {
    HWND window = 0;
    ws::u_int message = 0;
};

Selection selection;
HWND lookupWindow = 0;
ws::u_int lookupMessage = 0;
char* lookupBuffer = nullptr;

int Startup(WORD, WSADATA* data)
{
    std::memset(data, 0, sizeof *data);
    data->wVersion = 0x0101;
    return 0;
}

int Cleanup() { return 0; }
int GetLastError() { return kStaleError; }
SOCKET Socket(int, int, int) { return kOnlyHandle; }
int CloseSocket(SOCKET) { return 0; }
ws::u_short Htons(ws::u_short value) { return static_cast<ws::u_short>((value << 8) | (value >> 8)); }
ws::u_long InetAddr(const char*) { return 0x0100007F; }

int AsyncSelect(SOCKET, HWND window, ws::u_int message, long)
{
    selection = {window, message};
    return 0;
}

int Connect(SOCKET socket, const SOCKADDR*, int)
{
    msg::PostWindowMessage(selection.window, selection.message, socket, msg::MakeLong(kFD_CONNECT, 0));
    msg::PostWindowMessage(selection.window, selection.message, socket, msg::MakeLong(kFD_READ, 0));
    return 0;
}

int GetHostName(char* name, int size)
{
    std::strncpy(name, "winehost", static_cast<std::size_t>(size));
    return 0;
}

HANDLE AsyncGetHostByName(HWND window, ws::u_int message, const char*, char* buffer, int)
{
    lookupWindow = window;
    lookupMessage = message;
    lookupBuffer = buffer;
    return kLookupHandle;
}

// Says the request is cancelled, and answers it all the same, with 127.0.0.9 (a loopback address it never reaches).
int CancelAsyncRequest(HANDLE handle)
{
    struct Record {
        HOSTENT entry;
        char* addresses[2];
        unsigned char address[4];
        char name[8];
    };
    auto* record = reinterpret_cast<Record*>(lookupBuffer);
    std::memcpy(record->address, "\x7f\x00\x00\x09", 4);
    std::strcpy(record->name, "late");
    record->addresses[0] = reinterpret_cast<char*>(record->address);
    record->addresses[1] = nullptr;
    record->entry = HOSTENT{record->name, &record->addresses[1], kAF_INET, 4, record->addresses};
    msg::PostWindowMessage(lookupWindow, lookupMessage, handle, 0);
    return 0;
}

int Unused() { return kSOCKET_ERROR; }

} // namespace

extern "C" __attribute__((visibility("default"))) void* GORVANE_ORDINAL_EXPORT(unsigned ordinal)
{
    switch (ordinal) {
    case 3: return reinterpret_cast<void*>(&CloseSocket);
    case 4: return reinterpret_cast<void*>(&Connect);
    case 9: return reinterpret_cast<void*>(&Htons);
    case 10: return reinterpret_cast<void*>(&InetAddr);
    case 23: return reinterpret_cast<void*>(&Socket);
    case 57: return reinterpret_cast<void*>(&GetHostName);
    case 101: return reinterpret_cast<void*>(&AsyncSelect);
    case 103: return reinterpret_cast<void*>(&AsyncGetHostByName);
    case 108: return reinterpret_cast<void*>(&CancelAsyncRequest);
    case 111: return reinterpret_cast<void*>(&GetLastError);
    case 115: return reinterpret_cast<void*>(&Startup);
    case 116: return reinterpret_cast<void*>(&Cleanup);
    default: break;
    }
    for (const auto known : kOrdinals)
        if (known == ordinal)
            return reinterpret_cast<void*>(&Unused);
    return nullptr;
}
