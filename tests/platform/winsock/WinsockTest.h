#pragma once

#include "platform/winsock/Api.h"
#include "tests/platform/winsock/MessageLog.h"
#include "tests/platform/winsock/PeerSocket.h"
#include "tests/platform/winsock/Winsock.h"
#include "tests/support/Loopback.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

namespace winsocktest {

// A test with the library loaded and started, and a window that records what it is sent.
// Every startup is undone at the end, so the next test starts from a stopped library.
class WinsockTest : public testing::Test {
protected:
    static constexpr platform::messages::UINT kLookupMessage = platform::messages::kUserMessage;
    static constexpr platform::messages::UINT kSocketMessage = platform::messages::kUserMessage + 1;
    static constexpr long kAllEvents = platform::winsock::kFD_READ | platform::winsock::kFD_WRITE |
                                       platform::winsock::kFD_CONNECT | platform::winsock::kFD_CLOSE;

    void SetUp() override;
    void TearDown() override;

    int LastError() const { return ws.WSAGetLastError(); }
    platform::winsock::SOCKADDR_IN Address(const char* dotted, std::uint16_t port) const;
    // connect() with an IPv4 address; its result.
    int Connect(platform::winsock::SOCKET socket, const char* dotted, std::uint16_t port);

    // A socket whose four notifications come to the log as kSocketMessage; INVALID_SOCKET
    // (and a failure of the test) when it cannot be had.
    platform::winsock::SOCKET OpenNotifyingSocket();
    // A notifying socket connected to the listener, with its FD_CONNECT and FD_WRITE seen,
    // and the far end of the connection in `peer`.
    platform::winsock::SOCKET OpenConnected(testsupport::LoopbackListener& listener, PeerSocket& peer);

    std::vector<SocketEvent> EventsOf(platform::winsock::SOCKET socket) const;
    // Runs the event loop until the socket has had `count` notifications of this kind.
    bool WaitForEvents(platform::winsock::SOCKET socket, long event, std::size_t count = 1);

    Winsock ws;
    MessageLog log;
};

} // namespace winsocktest
