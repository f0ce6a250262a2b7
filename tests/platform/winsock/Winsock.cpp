#include "tests/platform/winsock/Winsock.h"

namespace winsocktest {

template <typename Entry>
void Winsock::Fetch(Entry& entry, std::uint16_t ordinal)
{
    entry = reinterpret_cast<Entry>(EntryPoint(ordinal));
    if (entry == nullptr)
        complete_ = false;
}

Winsock::Winsock() : module_(platform::loader::LoadLibrary("WSOCK32.DLL"))
{
    Fetch(accept, 1);
    Fetch(bind, 2);
    Fetch(closesocket, 3);
    Fetch(connect, 4);
    Fetch(getpeername, 5);
    Fetch(getsockname, 6);
    Fetch(getsockopt, 7);
    Fetch(htonl, 8);
    Fetch(htons, 9);
    Fetch(inet_addr, 10);
    Fetch(inet_ntoa, 11);
    Fetch(ioctlsocket, 12);
    Fetch(listen, 13);
    Fetch(ntohl, 14);
    Fetch(ntohs, 15);
    Fetch(recv, 16);
    Fetch(recvfrom, 17);
    Fetch(select, 18);
    Fetch(send, 19);
    Fetch(sendto, 20);
    Fetch(setsockopt, 21);
    Fetch(shutdown, 22);
    Fetch(socket, 23);
    Fetch(gethostbyaddr, 51);
    Fetch(gethostbyname, 52);
    Fetch(getprotobyname, 53);
    Fetch(getprotobynumber, 54);
    Fetch(getservbyname, 55);
    Fetch(getservbyport, 56);
    Fetch(gethostname, 57);
    Fetch(WSAAsyncSelect, 101);
    Fetch(WSAAsyncGetHostByAddr, 102);
    Fetch(WSAAsyncGetHostByName, 103);
    Fetch(WSAAsyncGetProtoByNumber, 104);
    Fetch(WSAAsyncGetProtoByName, 105);
    Fetch(WSAAsyncGetServByPort, 106);
    Fetch(WSAAsyncGetServByName, 107);
    Fetch(WSACancelAsyncRequest, 108);
    Fetch(WSASetBlockingHook, 109);
    Fetch(WSAUnhookBlockingHook, 110);
    Fetch(WSAGetLastError, 111);
    Fetch(WSASetLastError, 112);
    Fetch(WSACancelBlockingCall, 113);
    Fetch(WSAIsBlocking, 114);
    Fetch(WSAStartup, 115);
    Fetch(WSACleanup, 116);
}

Winsock::~Winsock()
{
    if (module_ != 0)
        platform::loader::FreeLibrary(module_);
}

void* Winsock::EntryPoint(std::uint16_t ordinal) const
{
    return platform::loader::GetProcAddress(module_, ordinal);
}

} // namespace winsocktest
