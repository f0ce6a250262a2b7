#pragma once

#include "platform/loader/Loader.h"
#include "platform/winsock/Api.h"

#include <cstdint>

namespace winsocktest {

namespace entry = platform::winsock::entry;

// The sockets library as its users reach it: loaded by its Windows name and bound by ordinal
// into a table of typed entry points. The library is released when the table goes.
class Winsock {
public:
    Winsock();
    ~Winsock();
    Winsock(const Winsock&) = delete;
    Winsock& operator=(const Winsock&) = delete;

    // True when the library loaded and offered an entry point for every ordinal of the table.
    bool Complete() const { return complete_; }
    // What the library offers under any ordinal, for checking which ones exist.
    void* EntryPoint(std::uint16_t ordinal) const;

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

private:
    template <typename Entry>
    void Fetch(Entry& entry, std::uint16_t ordinal);

    platform::loader::HMODULE module_ = 0;
    bool complete_ = true;
};

} // namespace winsocktest
