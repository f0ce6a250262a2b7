#pragma once

#include "platform/winsock/Api.h"

#include <cstdint>

// The sockets library's entry points as a caller binds them: one typed pointer per function,
// in the order of their ordinals.
namespace platform::winsock {

struct EntryTable {
    entry::accept accept = nullptr;
    entry::bind bind = nullptr;
    entry::closesocket closesocket = nullptr;
    entry::connect connect = nullptr;
    entry::getpeername getpeername = nullptr;
    entry::getsockname getsockname = nullptr;
    entry::getsockopt getsockopt = nullptr;
    entry::htonl htonl = nullptr;
    entry::htons htons = nullptr;
    entry::inet_addr inet_addr = nullptr;
    entry::inet_ntoa inet_ntoa = nullptr;
    entry::ioctlsocket ioctlsocket = nullptr;
    entry::listen listen = nullptr;
    entry::ntohl ntohl = nullptr;
    entry::ntohs ntohs = nullptr;
    entry::recv recv = nullptr;
    entry::recvfrom recvfrom = nullptr;
    entry::select select = nullptr;
    entry::send send = nullptr;
    entry::sendto sendto = nullptr;
    entry::setsockopt setsockopt = nullptr;
    entry::shutdown shutdown = nullptr;
    entry::socket socket = nullptr;
    entry::gethostbyaddr gethostbyaddr = nullptr;
    entry::gethostbyname gethostbyname = nullptr;
    entry::getprotobyname getprotobyname = nullptr;
    entry::getprotobynumber getprotobynumber = nullptr;
    entry::getservbyname getservbyname = nullptr;
    entry::getservbyport getservbyport = nullptr;
    entry::gethostname gethostname = nullptr;
    entry::WSAAsyncSelect WSAAsyncSelect = nullptr;
    entry::WSAAsyncGetHostByAddr WSAAsyncGetHostByAddr = nullptr;
    entry::WSAAsyncGetHostByName WSAAsyncGetHostByName = nullptr;
    entry::WSAAsyncGetProtoByNumber WSAAsyncGetProtoByNumber = nullptr;
    entry::WSAAsyncGetProtoByName WSAAsyncGetProtoByName = nullptr;
    entry::WSAAsyncGetServByPort WSAAsyncGetServByPort = nullptr;
    entry::WSAAsyncGetServByName WSAAsyncGetServByName = nullptr;
    entry::WSACancelAsyncRequest WSACancelAsyncRequest = nullptr;
    entry::WSASetBlockingHook WSASetBlockingHook = nullptr;
    entry::WSAUnhookBlockingHook WSAUnhookBlockingHook = nullptr;
    entry::WSAGetLastError WSAGetLastError = nullptr;
    entry::WSASetLastError WSASetLastError = nullptr;
    entry::WSACancelBlockingCall WSACancelBlockingCall = nullptr;
    entry::WSAIsBlocking WSAIsBlocking = nullptr;
    entry::WSAStartup WSAStartup = nullptr;
    entry::WSACleanup WSACleanup = nullptr;
};

// Stores the entry point fetched for an ordinal of the interface; false for any other ordinal.
bool StoreEntry(EntryTable& table, std::uint16_t ordinal, void* address);

} // namespace platform::winsock
