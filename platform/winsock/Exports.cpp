// The library's entry points, offered by ordinal. Each one checks its arguments and the
// library's state, then hands the work to the piece that does it.
#include "platform/loader/OrdinalExport.h"
#include "platform/winsock/Api.h"
#include "platform/winsock/HostLookup.h"
#include "platform/winsock/LastError.h"
#include "platform/winsock/SocketTable.h"
#include "platform/winsock/Startup.h"
#include "platform/winsock/StreamSocket.h"
#include "platform/winsock/System.h"
#include "platform/winsock/ErrorMapping.h"

#include <bit>
#include <cerrno>
#include <cstring>
#include <type_traits>

namespace platform::winsock::exports {
namespace {

u_long NetworkOrder(u_long value)
{
    return std::endian::native == std::endian::little ? __builtin_bswap32(value) : value;
}

u_short NetworkOrder(u_short value)
{
    return std::endian::native == std::endian::little ? __builtin_bswap16(value) : value;
}

// What every call that needs a started library checks first: 0, or the error to fail with.
int NotReady()
{
    return IsStarted() ? 0 : kWSANOTINITIALISED;
}

// The calls that this library does not offer fail cleanly.
int Unsupported()
{
    return Fail(IsStarted() ? kWSAEOPNOTSUPP : kWSANOTINITIALISED, kSOCKET_ERROR);
}

template <typename Pointer>
Pointer* UnsupportedLookup()
{
    Unsupported();
    return nullptr;
}

HANDLE UnsupportedRequest()
{
    Unsupported();
    return 0;
}

// The socket behind a handle, or null with the error recorded.
StreamSocket* Lookup(SOCKET handle)
{
    if (const int error = NotReady())
        return Fail(error, static_cast<StreamSocket*>(nullptr));
    StreamSocket* socket = FindSocket(handle);
    return socket != nullptr ? socket : Fail(kWSAENOTSOCK, static_cast<StreamSocket*>(nullptr));
}

int Result(int error)
{
    return error == 0 ? 0 : Fail(error, kSOCKET_ERROR);
}

} // namespace

SOCKET accept(SOCKET, SOCKADDR*, int*)
{
    Unsupported();
    return kINVALID_SOCKET;
}
int bind(SOCKET, const SOCKADDR*, int) { return Unsupported(); }

int closesocket(SOCKET handle)
{
    if (const int error = NotReady())
        return Fail(error, kSOCKET_ERROR);
    return CloseSocket(handle) ? 0 : Fail(kWSAENOTSOCK, kSOCKET_ERROR);
}

int connect(SOCKET handle, const SOCKADDR* name, int length)
{
    StreamSocket* socket = Lookup(handle);
    if (socket == nullptr)
        return kSOCKET_ERROR;
    if (name == nullptr || length < static_cast<int>(sizeof(SOCKADDR_IN)))
        return Fail(kWSAEFAULT, kSOCKET_ERROR);
    const auto* peer = reinterpret_cast<const SOCKADDR_IN*>(name);
    if (peer->sin_family != kAF_INET)
        return Fail(kWSAEAFNOSUPPORT, kSOCKET_ERROR);
    return Result(socket->Connect(peer->sin_addr.s_addr, peer->sin_port));
}

int getpeername(SOCKET, SOCKADDR*, int*) { return Unsupported(); }
int getsockname(SOCKET handle, SOCKADDR* name, int* length)
{
    StreamSocket* socket = Lookup(handle);
    if (socket == nullptr)
        return kSOCKET_ERROR;
    if (name == nullptr || length == nullptr || *length < static_cast<int>(sizeof(SOCKADDR_IN)))
        return Fail(kWSAEFAULT, kSOCKET_ERROR);
    std::uint32_t address = 0;
    std::uint16_t port = 0;
    if (const int error = socket->LocalName(address, port))
        return Fail(error, kSOCKET_ERROR);
    SOCKADDR_IN local{};
    local.sin_family = kAF_INET;
    local.sin_port = port;
    local.sin_addr.s_addr = address;
    std::memcpy(name, &local, sizeof local);
    *length = sizeof local;
    return 0;
}
int getsockopt(SOCKET, int, int, char*, int*) { return Unsupported(); }
u_long htonl(u_long value) { return NetworkOrder(value); }
u_short htons(u_short value) { return NetworkOrder(value); }

u_long inet_addr(const char* text)
{
    std::uint32_t address = 0;
    if (text == nullptr || !host::ParseDottedAddress(text, &address))
        return kINADDR_NONE;
    return address;
}

char* inet_ntoa(IN_ADDR address)
{
    // Valid until the thread's next call, as the interface promises.
    thread_local char text[16];
    host::FormatDottedAddress(address.s_addr, text);
    return text;
}

int ioctlsocket(SOCKET, long, u_long*) { return Unsupported(); }
int listen(SOCKET, int) { return Unsupported(); }
u_long ntohl(u_long value) { return NetworkOrder(value); }
u_short ntohs(u_short value) { return NetworkOrder(value); }

int recv(SOCKET handle, char* buffer, int size, int flags)
{
    StreamSocket* socket = Lookup(handle);
    if (socket == nullptr)
        return kSOCKET_ERROR;
    int received = 0;
    if (const int error = socket->Receive(buffer, size, flags, received))
        return Fail(error, kSOCKET_ERROR);
    return received;
}

int recvfrom(SOCKET, char*, int, int, SOCKADDR*, int*) { return Unsupported(); }
int select(int, FDSET*, FDSET*, FDSET*, const TIMEVAL*) { return Unsupported(); }

int send(SOCKET handle, const char* data, int size, int flags)
{
    StreamSocket* socket = Lookup(handle);
    if (socket == nullptr)
        return kSOCKET_ERROR;
    int accepted = 0;
    if (const int error = socket->Send(data, size, flags, accepted))
        return Fail(error, kSOCKET_ERROR);
    return accepted;
}

int sendto(SOCKET, const char*, int, int, const SOCKADDR*, int) { return Unsupported(); }
int setsockopt(SOCKET, int, int, const char*, int) { return Unsupported(); }
int shutdown(SOCKET, int) { return Unsupported(); }

SOCKET socket(int family, int type, int protocol)
{
    if (const int error = NotReady())
        return Fail(error, kINVALID_SOCKET);
    if (family != kAF_INET)
        return Fail(kWSAEAFNOSUPPORT, kINVALID_SOCKET);
    if (type != kSOCK_STREAM)
        return Fail(kWSAESOCKTNOSUPPORT, kINVALID_SOCKET);
    if (protocol != 0 && protocol != kIPPROTO_TCP)
        return Fail(kWSAEPROTONOSUPPORT, kINVALID_SOCKET);
    const int descriptor = host::OpenStreamSocket();
    if (descriptor < 0)
        return Fail(WinsockError(-descriptor), kINVALID_SOCKET);
    return AddSocket(descriptor);
}

HOSTENT* gethostbyaddr(const char*, int, int) { return UnsupportedLookup<HOSTENT>(); }
HOSTENT* gethostbyname(const char*) { return UnsupportedLookup<HOSTENT>(); }
PROTOENT* getprotobyname(const char*) { return UnsupportedLookup<PROTOENT>(); }
PROTOENT* getprotobynumber(int) { return UnsupportedLookup<PROTOENT>(); }
SERVENT* getservbyname(const char*, const char*) { return UnsupportedLookup<SERVENT>(); }
SERVENT* getservbyport(int, const char*) { return UnsupportedLookup<SERVENT>(); }

int gethostname(char* name, int length)
{
    if (const int error = NotReady())
        return Fail(error, kSOCKET_ERROR);
    if (name == nullptr || length <= 0)
        return Fail(kWSAEFAULT, kSOCKET_ERROR);
    const int result = host::HostName(name, static_cast<std::size_t>(length));
    if (result == -ENAMETOOLONG)
        return Fail(kWSAEFAULT, kSOCKET_ERROR);
    return result < 0 ? Fail(WinsockError(-result), kSOCKET_ERROR) : 0;
}

int WSAAsyncSelect(SOCKET handle, HWND window, u_int message, long events)
{
    StreamSocket* socket = Lookup(handle);
    if (socket == nullptr)
        return kSOCKET_ERROR;
    if (window == 0 && events != 0)
        return Fail(kWSAEINVAL, kSOCKET_ERROR);
    return Result(socket->SelectNotifications(window, message, events));
}

HANDLE WSAAsyncGetHostByAddr(HWND, u_int, const char*, int, int, char*, int) { return UnsupportedRequest(); }

HANDLE WSAAsyncGetHostByName(HWND window, u_int message, const char* name, char* buffer, int size)
{
    if (const int error = NotReady())
        return Fail(error, HANDLE(0));
    int error = 0;
    const HANDLE request = StartHostLookup(window, message, name, buffer, size, error);
    return request != 0 ? request : Fail(error, HANDLE(0));
}

HANDLE WSAAsyncGetProtoByNumber(HWND, u_int, int, char*, int) { return UnsupportedRequest(); }
HANDLE WSAAsyncGetProtoByName(HWND, u_int, const char*, char*, int) { return UnsupportedRequest(); }
HANDLE WSAAsyncGetServByPort(HWND, u_int, int, const char*, char*, int) { return UnsupportedRequest(); }
HANDLE WSAAsyncGetServByName(HWND, u_int, const char*, const char*, char*, int) { return UnsupportedRequest(); }

int WSACancelAsyncRequest(HANDLE request)
{
    if (const int error = NotReady())
        return Fail(error, kSOCKET_ERROR);
    return Result(CancelHostLookup(request));
}

FARPROC WSASetBlockingHook(FARPROC)
{
    Unsupported();
    return nullptr;
}
int WSAUnhookBlockingHook() { return NotReady() ? Unsupported() : 0; } // no hook is ever set
int WSAGetLastError() { return LastError(); }
void WSASetLastError(int error) { SetLastError(error); }
int WSACancelBlockingCall() { return Fail(NotReady() ? kWSANOTINITIALISED : kWSAEINVAL, kSOCKET_ERROR); } // none runs
BOOL WSAIsBlocking() { return 0; }
int WSAStartup(WORD version, WSADATA* data) { return Startup(version, data); }
int WSACleanup() { return Cleanup(); }

namespace {

template <typename Function>
void* Entry(Function function)
{
    return reinterpret_cast<void*>(function);
}

} // namespace

// A caller calls each entry through the pointer type of its ordinal, so each function here
// must have exactly that type.
#define GORVANE_WINSOCK_EXPORT_TYPE(ordinal, name, result, parameters) \
    static_assert(std::is_same_v<decltype(&name), entry::name>, #name);
GORVANE_WINSOCK_ENTRY_POINTS(GORVANE_WINSOCK_EXPORT_TYPE)
#undef GORVANE_WINSOCK_EXPORT_TYPE

} // namespace platform::winsock::exports

extern "C" __attribute__((visibility("default"))) void* GORVANE_ORDINAL_EXPORT(unsigned ordinal)
{
    namespace e = platform::winsock::exports;
    switch (ordinal) {
#define GORVANE_WINSOCK_EXPORT_CASE(ordinal, name, result, parameters) \
    case ordinal: return e::Entry(&e::name);
        GORVANE_WINSOCK_ENTRY_POINTS(GORVANE_WINSOCK_EXPORT_CASE)
#undef GORVANE_WINSOCK_EXPORT_CASE
    default: return nullptr;
    }
}
