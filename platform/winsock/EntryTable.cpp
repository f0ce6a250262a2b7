#include "platform/winsock/EntryTable.h"

namespace platform::winsock {
namespace {

template <typename Entry>
void Store(Entry& entry, void* address)
{
    entry = reinterpret_cast<Entry>(address);
}

} // namespace

bool StoreEntry(EntryTable& table, std::uint16_t ordinal, void* address)
{
    switch (ordinal) {
    case 1: Store(table.accept, address); return true;
    case 2: Store(table.bind, address); return true;
    case 3: Store(table.closesocket, address); return true;
    case 4: Store(table.connect, address); return true;
    case 5: Store(table.getpeername, address); return true;
    case 6: Store(table.getsockname, address); return true;
    case 7: Store(table.getsockopt, address); return true;
    case 8: Store(table.htonl, address); return true;
    case 9: Store(table.htons, address); return true;
    case 10: Store(table.inet_addr, address); return true;
    case 11: Store(table.inet_ntoa, address); return true;
    case 12: Store(table.ioctlsocket, address); return true;
    case 13: Store(table.listen, address); return true;
    case 14: Store(table.ntohl, address); return true;
    case 15: Store(table.ntohs, address); return true;
    case 16: Store(table.recv, address); return true;
    case 17: Store(table.recvfrom, address); return true;
    case 18: Store(table.select, address); return true;
    case 19: Store(table.send, address); return true;
    case 20: Store(table.sendto, address); return true;
    case 21: Store(table.setsockopt, address); return true;
    case 22: Store(table.shutdown, address); return true;
    case 23: Store(table.socket, address); return true;
    case 51: Store(table.gethostbyaddr, address); return true;
    case 52: Store(table.gethostbyname, address); return true;
    case 53: Store(table.getprotobyname, address); return true;
    case 54: Store(table.getprotobynumber, address); return true;
    case 55: Store(table.getservbyname, address); return true;
    case 56: Store(table.getservbyport, address); return true;
    case 57: Store(table.gethostname, address); return true;
    case 101: Store(table.WSAAsyncSelect, address); return true;
    case 102: Store(table.WSAAsyncGetHostByAddr, address); return true;
    case 103: Store(table.WSAAsyncGetHostByName, address); return true;
    case 104: Store(table.WSAAsyncGetProtoByNumber, address); return true;
    case 105: Store(table.WSAAsyncGetProtoByName, address); return true;
    case 106: Store(table.WSAAsyncGetServByPort, address); return true;
    case 107: Store(table.WSAAsyncGetServByName, address); return true;
    case 108: Store(table.WSACancelAsyncRequest, address); return true;
    case 109: Store(table.WSASetBlockingHook, address); return true;
    case 110: Store(table.WSAUnhookBlockingHook, address); return true;
    case 111: Store(table.WSAGetLastError, address); return true;
    case 112: Store(table.WSASetLastError, address); return true;
    case 113: Store(table.WSACancelBlockingCall, address); return true;
    case 114: Store(table.WSAIsBlocking, address); return true;
    case 115: Store(table.WSAStartup, address); return true;
    case 116: Store(table.WSACleanup, address); return true;
    default: return false;
    }
}

} // namespace platform::winsock
