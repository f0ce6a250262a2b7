// One connection's life as the component's events show it, against peers on 127.0.0.1.
#include "tests/net/SocketFixture.h"

#include "net/velasock/WinsockEntries.h"
#include "platform/winsock/Faults.h"
#include "tests/support/EventLoop.h"
#include "tests/support/Loopback.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <thread>

namespace net {
namespace {

using platform::winsock::kINVALID_SOCKET;
using testing::ElementsAre;
using testsupport::LoopbackListener;

std::string ReceiveAll(TVelaSocket& socket)
{
    std::string text;
    char buffer[16];
    while (const int got = socket.Receive(buffer, sizeof buffer))
        text.append(buffer, got);
    return text;
}

TEST_F(SocketTest, ConnectThenWriteNotification)
{
    LoopbackListener listener;
    ConnectTo(listener.Port());
    EXPECT_FALSE(socket.Connected);
    const int peer = listener.Accept();
    ASSERT_GE(peer, 0);
    ASSERT_TRUE(WaitForEvents(2));
    EXPECT_THAT(socket.events, ElementsAre("connect 0", "write 0"));
    EXPECT_TRUE(socket.Connected);
    testsupport::CloseDescriptor(peer);
}

TEST_F(SocketTest, RefusedConnectIsReportedByTheConnectNotification)
{
    testsupport::RefusingPort refusing;
    ConnectTo(refusing.Port());
    ASSERT_TRUE(WaitForEvents(1));
    EXPECT_THAT(socket.events, ElementsAre("connect 10061"));
    EXPECT_TRUE(socket.Connected) << "set by the notification whatever its error";
    socket.Close();
    EXPECT_EQ(socket.Socket, kINVALID_SOCKET);
    EXPECT_FALSE(socket.Connected);
}

TEST_F(SocketTest, NetworkOutcomesThatLoopbackCannotGiveArriveAsConnectNotifications)
{
    const struct {
        int hostErrno;
        const char* event;
    } cases[] = {{ENETUNREACH, "connect 10051"}, {EHOSTUNREACH, "connect 10065"}, {ETIMEDOUT, "connect 10060"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.event);
        socket.events.clear();
        const auto previous = platform::winsock::SetFaults(
            [&](platform::winsock::HostCall call) { return call == platform::winsock::HostCall::Connect ? c.hostErrno : 0; });
        testsupport::RefusingPort port; // never reached: the fault answers first
        ConnectTo(port.Port());
        platform::winsock::SetFaults(previous);
        ASSERT_TRUE(WaitForEvents(1));
        EXPECT_THAT(socket.events, ElementsAre(c.event));
        socket.Close();
    }
}

TEST_F(SocketTest, DataThenOrderlyClose)
{
    LoopbackListener listener;
    const int peer = ConnectToPeer(listener);
    std::string received;
    socket.OnRead = [&](platform::component::TComponent*) {
        socket.events.push_back("read");
        received += ReceiveAll(socket);
    };
    ASSERT_TRUE(testsupport::WriteAll(peer, "220 ready\r\n"));
    ASSERT_TRUE(WaitForEvents(3));
    EXPECT_EQ(received, "220 ready\r\n");

    const std::string command = "QUIT\r\n";
    EXPECT_EQ(socket.Send(command.data(), static_cast<int>(command.size())), 6);
    EXPECT_EQ(socket.LastError, 0);
    ASSERT_TRUE(testsupport::RunUntil([&] { return testsupport::HasDataWaiting(peer); }))
        << "what was accepted reaches the peer once the thread waits";
    EXPECT_EQ(testsupport::ReadSome(peer, command.size()), command);

    testsupport::CloseDescriptor(peer);
    ASSERT_TRUE(WaitForEvents(4));
    EXPECT_THAT(socket.events, ElementsAre("connect 0", "write 0", "read", "close 0"));
    EXPECT_EQ(socket.Socket, kINVALID_SOCKET);
    EXPECT_FALSE(socket.Connected);
}

TEST_F(SocketTest, ResetByThePeer)
{
    LoopbackListener listener;
    const int peer = ConnectToPeer(listener);
    testsupport::CloseWithReset(peer);
    ASSERT_TRUE(WaitForEvents(3));
    EXPECT_EQ(socket.events.back(), "close 10054");
    EXPECT_EQ(socket.Socket, kINVALID_SOCKET);
}

TEST_F(SocketTest, CloseInsideOnCloseClosesOnce)
{
    LoopbackListener listener;
    const int peer = ConnectToPeer(listener);
    socket.OnClose = [&](platform::component::TComponent*) {
        socket.events.push_back("close");
        Winsock().WSASetLastError(0);
        socket.Close();
    };
    testsupport::CloseDescriptor(peer);
    ASSERT_TRUE(WaitForEvents(3));
    EXPECT_EQ(socket.Socket, kINVALID_SOCKET);
    EXPECT_FALSE(socket.Connected);
    EXPECT_EQ(Winsock().WSAGetLastError(), 0) << "a second close would have met a closed handle (10038)";
}

TEST_F(SocketTest, SendOfNothingLeavesLastErrorAlone)
{
    LoopbackListener listener;
    const int peer = ConnectToPeer(listener);
    socket.LastError = 4242;
    EXPECT_EQ(socket.Send("", 0), 0);
    EXPECT_EQ(socket.LastError, 4242);
    testsupport::CloseDescriptor(peer);
}

TEST_F(SocketTest, ReceiveAfterAnOrderlyCloseIsNoError)
{
    LoopbackListener listener;
    const int peer = ConnectToPeer(listener);
    testsupport::CloseDescriptor(peer);

    // Without the event loop the close notification waits; receives meanwhile answer 0,
    // first because nothing has come (no error), then because the stream has ended, which
    // leaves LastError as it was.
    bool ended = false;
    for (int attempt = 0; attempt < 1000 && !ended; ++attempt) {
        socket.LastError = 4242;
        char buffer[8];
        EXPECT_EQ(socket.Receive(buffer, sizeof buffer), 0);
        ended = socket.LastError == 4242;
        if (!ended)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(ended);
    EXPECT_NE(socket.Socket, kINVALID_SOCKET) << "the component learns of the close from its notification only";
    ASSERT_TRUE(WaitForEvents(3));
    EXPECT_EQ(socket.events.back(), "close 0");
}

TEST_F(SocketTest, ReceiveWithNothingWaitingIsNoError)
{
    LoopbackListener listener;
    const int peer = ConnectToPeer(listener);
    socket.LastError = 4242;
    char buffer[8];
    EXPECT_EQ(socket.Receive(buffer, sizeof buffer), 0);
    EXPECT_EQ(socket.LastError, 0) << "a receive that would block is stored as no error";
    testsupport::CloseDescriptor(peer);
}

TEST_F(SocketTest, CloseLeavesNothingBehind)
{
    LoopbackListener listener;
    socket.TimeoutConnect = 30;
    ConnectTo(listener.Port());
    EXPECT_NE(socket.TimerId, 0u);
    socket.Close();
    EXPECT_EQ(socket.Socket, kINVALID_SOCKET);
    EXPECT_EQ(socket.TimerId, 0u);
    EXPECT_EQ(socket.LookupHandle, 0u);
    EXPECT_FALSE(socket.Connected);

    socket.LastError = 4242;
    socket.Close();
    EXPECT_EQ(socket.LastError, 4242) << "closing nothing changes nothing";
}

} // namespace
} // namespace net
