#include "platform/winsock/Faults.h"
#include "tests/platform/winsock/ScopedSeam.h"
#include "tests/platform/winsock/WinsockTest.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <set>
#include <vector>

namespace winsocktest {
namespace {

namespace wsk = platform::winsock;

using SocketTest = WinsockTest;

TEST_F(SocketTest, SocketOffersIPv4StreamsOnly)
{
    struct Case {
        int family, type, protocol;
        int error; // 0: a socket is had
    };
    const Case cases[] = {
        {wsk::kAF_INET, wsk::kSOCK_STREAM, 0, 0},
        {wsk::kAF_INET, wsk::kSOCK_STREAM, wsk::kIPPROTO_TCP, 0},
        {23, wsk::kSOCK_STREAM, 0, wsk::kWSAEAFNOSUPPORT}, // IPv6
        {wsk::kAF_INET, 2, 0, wsk::kWSAESOCKTNOSUPPORT},   // datagrams
        {wsk::kAF_INET, wsk::kSOCK_STREAM, 17, wsk::kWSAEPROTONOSUPPORT},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(testing::Message() << row.family << ", " << row.type << ", " << row.protocol);
        const wsk::SOCKET socket = ws.socket(row.family, row.type, row.protocol);
        if (row.error == 0) {
            EXPECT_NE(socket, wsk::kINVALID_SOCKET);
            EXPECT_EQ(ws.closesocket(socket), 0);
        } else {
            EXPECT_EQ(socket, wsk::kINVALID_SOCKET);
            EXPECT_EQ(LastError(), row.error);
        }
    }
}

TEST_F(SocketTest, SocketFailsWithTheNumberOfTheSystemsReason)
{
    const struct {
        int hostErrno;
        int error;
    } cases[] = {
        {EMFILE, wsk::kWSAEMFILE},
        {ENFILE, wsk::kWSAEMFILE},
        {ENOBUFS, wsk::kWSAENOBUFS},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.hostErrno);
        ScopedSeam faults(wsk::SetFaults, [&](wsk::HostCall call) {
            return call == wsk::HostCall::Socket ? row.hostErrno : 0;
        });
        EXPECT_EQ(ws.socket(wsk::kAF_INET, wsk::kSOCK_STREAM, 0), wsk::kINVALID_SOCKET);
        EXPECT_EQ(LastError(), row.error);
    }
    // With the seam put back, sockets are had again.
    const wsk::SOCKET socket = ws.socket(wsk::kAF_INET, wsk::kSOCK_STREAM, 0);
    EXPECT_NE(socket, wsk::kINVALID_SOCKET);
    EXPECT_EQ(ws.closesocket(socket), 0);
}

TEST_F(SocketTest, AClosedHandleIsNotASocketAndNoHandleIsGivenOutTwice)
{
    std::set<wsk::SOCKET> seen;
    std::vector<wsk::SOCKET> closed;
    for (int i = 0; i < 64; ++i) {
        const wsk::SOCKET socket = ws.socket(wsk::kAF_INET, wsk::kSOCK_STREAM, 0);
        ASSERT_NE(socket, wsk::kINVALID_SOCKET);
        EXPECT_TRUE(seen.insert(socket).second) << "handle " << socket << " came twice";
        ASSERT_EQ(ws.closesocket(socket), 0);
        closed.push_back(socket);
    }
    // Handles that were never given out are no sockets either.
    closed.push_back(wsk::kINVALID_SOCKET);
    closed.push_back(0);
    closed.push_back(*seen.rbegin() + 1);

    char buffer[8];
    const wsk::SOCKADDR_IN address = Address("127.0.0.1", 25);
    for (const wsk::SOCKET socket : closed) {
        SCOPED_TRACE(socket);
        EXPECT_EQ(ws.closesocket(socket), wsk::kSOCKET_ERROR);
        EXPECT_EQ(LastError(), wsk::kWSAENOTSOCK);
        EXPECT_EQ(ws.send(socket, "x", 1, 0), wsk::kSOCKET_ERROR);
        EXPECT_EQ(LastError(), wsk::kWSAENOTSOCK);
        EXPECT_EQ(ws.recv(socket, buffer, sizeof buffer, 0), wsk::kSOCKET_ERROR);
        EXPECT_EQ(LastError(), wsk::kWSAENOTSOCK);
        EXPECT_EQ(ws.connect(socket, reinterpret_cast<const wsk::SOCKADDR*>(&address), sizeof address),
                  wsk::kSOCKET_ERROR);
        EXPECT_EQ(LastError(), wsk::kWSAENOTSOCK);
        EXPECT_EQ(ws.WSAAsyncSelect(socket, log.Window(), kSocketMessage, kAllEvents), wsk::kSOCKET_ERROR);
        EXPECT_EQ(LastError(), wsk::kWSAENOTSOCK);
    }
}

TEST_F(SocketTest, SendAndRecvWithoutAConnectionAreNotConnected)
{
    testsupport::RefusingPort refusing;
    const wsk::SOCKET blocking = ws.socket(wsk::kAF_INET, wsk::kSOCK_STREAM, 0);
    const wsk::SOCKET notifying = OpenNotifyingSocket();
    const wsk::SOCKET refused = OpenNotifyingSocket();
    ASSERT_EQ(Connect(refused, "127.0.0.1", refusing.Port()), wsk::kSOCKET_ERROR);
    ASSERT_TRUE(WaitForEvents(refused, wsk::kFD_CONNECT));

    char buffer[8];
    for (const wsk::SOCKET socket : {blocking, notifying, refused}) {
        SCOPED_TRACE(socket);
        EXPECT_EQ(ws.send(socket, "EHLO\r\n", 6, 0), wsk::kSOCKET_ERROR);
        EXPECT_EQ(LastError(), wsk::kWSAENOTCONN);
        EXPECT_EQ(ws.recv(socket, buffer, sizeof buffer, 0), wsk::kSOCKET_ERROR);
        EXPECT_EQ(LastError(), wsk::kWSAENOTCONN);
    }
}

TEST_F(SocketTest, GetsocknameNamesTheLocalEndOfAConnectionOnly)
{
    testsupport::LoopbackListener listener;
    PeerSocket peer;
    const wsk::SOCKET connected = OpenConnected(listener, peer);
    wsk::SOCKADDR_IN local{};
    local.sin_family = 0xFFFF;
    int length = sizeof local + 4;
    ASSERT_EQ(ws.getsockname(connected, reinterpret_cast<wsk::SOCKADDR*>(&local), &length), 0) << LastError();
    EXPECT_EQ(length, 16);
    EXPECT_EQ(local.sin_family, wsk::kAF_INET);
    EXPECT_STREQ(ws.inet_ntoa(local.sin_addr), "127.0.0.1");
    EXPECT_NE(local.sin_port, 0);
    EXPECT_NE(ws.ntohs(local.sin_port), listener.Port());

    const wsk::SOCKET unbound = ws.socket(wsk::kAF_INET, wsk::kSOCK_STREAM, 0);
    const struct {
        const char* what;
        wsk::SOCKET socket;
        int length;
        int error;
    } failures[] = {
        {"a socket never connected", unbound, 16, wsk::kWSAEINVAL},
        {"a buffer too short", connected, 15, wsk::kWSAEFAULT},
        {"no socket", 0x7777, 16, wsk::kWSAENOTSOCK},
    };
    for (const auto& row : failures) {
        SCOPED_TRACE(row.what);
        int given = row.length;
        EXPECT_EQ(ws.getsockname(row.socket, reinterpret_cast<wsk::SOCKADDR*>(&local), &given), wsk::kSOCKET_ERROR);
        EXPECT_EQ(LastError(), row.error);
        EXPECT_EQ(given, row.length);
    }
}

} // namespace
} // namespace winsocktest
