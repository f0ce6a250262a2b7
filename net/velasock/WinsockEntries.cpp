#include "net/velasock/WinsockEntries.h"

namespace net {
namespace {

template <typename Entry>
void Store(Entry& entry, void* address)
{
    entry = reinterpret_cast<Entry>(address);
}

} // namespace

WinsockEntries& Winsock()
{
    static WinsockEntries entries;
    return entries;
}

void StoreEntry(std::uint16_t ordinal, void* address)
{
    WinsockEntries& w = Winsock();
    switch (ordinal) {
    case 1: Store(w.accept, address); break;
    case 2: Store(w.bind, address); break;
    case 3: Store(w.closesocket, address); break;
    case 4: Store(w.connect, address); break;
    case 5: Store(w.getpeername, address); break;
    case 6: Store(w.getsockname, address); break;
    case 7: Store(w.getsockopt, address); break;
    case 8: Store(w.htonl, address); break;
    case 9: Store(w.htons, address); break;
    case 10: Store(w.inet_addr, address); break;
    case 11: Store(w.inet_ntoa, address); break;
    case 12: Store(w.ioctlsocket, address); break;
    case 13: Store(w.listen, address); break;
    case 14: Store(w.ntohl, address); break;
    case 15: Store(w.ntohs, address); break;
    case 16: Store(w.recv, address); break;
    case 17: Store(w.recvfrom, address); break;
    case 18: Store(w.select, address); break;
    case 19: Store(w.send, address); break;
    case 20: Store(w.sendto, address); break;
    case 21: Store(w.setsockopt, address); break;
    case 22: Store(w.shutdown, address); break;
    case 23: Store(w.socket, address); break;
    case 51: Store(w.gethostbyaddr, address); break;
    case 52: Store(w.gethostbyname, address); break;
    case 53: Store(w.getprotobyname, address); break;
    case 54: Store(w.getprotobynumber, address); break;
    case 55: Store(w.getservbyname, address); break;
    case 56: Store(w.getservbyport, address); break;
    case 57: Store(w.gethostname, address); break;
    case 101: Store(w.WSAAsyncSelect, address); break;
    case 102: Store(w.WSAAsyncGetHostByAddr, address); break;
    case 103: Store(w.WSAAsyncGetHostByName, address); break;
    case 104: Store(w.WSAAsyncGetProtoByNumber, address); break;
    case 105: Store(w.WSAAsyncGetProtoByName, address); break;
    case 106: Store(w.WSAAsyncGetServByPort, address); break;
    case 107: Store(w.WSAAsyncGetServByName, address); break;
    case 108: Store(w.WSACancelAsyncRequest, address); break;
    case 109: Store(w.WSASetBlockingHook, address); break;
    case 110: Store(w.WSAUnhookBlockingHook, address); break;
    case 111: Store(w.WSAGetLastError, address); break;
    case 112: Store(w.WSASetLastError, address); break;
    case 113: Store(w.WSACancelBlockingCall, address); break;
    case 114: Store(w.WSAIsBlocking, address); break;
    case 115: Store(w.WSAStartup, address); break;
    case 116: Store(w.WSACleanup, address); break;
    default: break;
    }
}

} // namespace net
