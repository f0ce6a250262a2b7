// The one-second countdown that limits a look-up or a connect. These wait for real seconds,
// so they are few, and their limits leave a slow machine plenty of room.
#include "tests/net/SocketFixture.h"

#include "tests/net/BlockingResolver.h"
#include "tests/support/EventLoop.h"
#include "tests/support/Loopback.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace net {
namespace {

using platform::winsock::kINVALID_SOCKET;
using testing::ElementsAre;

struct Leftovers {
    bool socket;
    bool timer;
    bool lookup;
    bool connected;
};

TEST_F(SocketTest, ConnectThatNeverCompletesEndsAtTheTimeLimit)
{
    // A listener that never accepts, whose queue the first connection fills: the next
    // connect waits for ever.
    testsupport::LoopbackListener listener(0);
    const int filler = testsupport::ConnectLoopback(listener.Port());
    ASSERT_GE(filler, 0);

    Leftovers atTimeout{};
    socket.OnTimeout = [&](platform::component::TComponent*) {
        socket.events.push_back("timeout");
        atTimeout = {socket.Socket != kINVALID_SOCKET, socket.TimerId != 0, socket.LookupHandle != 0, socket.Connected};
    };
    socket.TimeoutConnect = 1;
    ConnectTo(listener.Port());
    EXPECT_NE(socket.TimerId, 0u);
    EXPECT_EQ(socket.SecondsLeft, 1);
    ASSERT_TRUE(WaitForEvents(1));
    EXPECT_THAT(socket.events, ElementsAre("timeout")) << "no connect notification came first";
    EXPECT_FALSE(atTimeout.socket);
    EXPECT_FALSE(atTimeout.timer);
    EXPECT_FALSE(atTimeout.connected);
    testsupport::CloseDescriptor(filler);
}

TEST_F(SocketTest, LookupThatNeverEndsIsCancelledAtTheTimeLimit)
{
    platform::winsock::HostAnswer late;
    late.name = "slow.example.org";
    late.addresses = {0x0100007F};
    BlockingResolver resolver(late);
    socket.TimeoutArp = 1;
    socket.LookupHost("slow.example.org");
    ASSERT_EQ(socket.LastError, 0);
    ASSERT_TRUE(WaitForEvents(1));
    EXPECT_EQ(socket.LookupHandle, 0u);

    resolver.Release();
    ASSERT_TRUE(testsupport::RunUntil([&] { return resolver.Finished() == 1; }));
    testsupport::RunFor(std::chrono::milliseconds(100));
    EXPECT_THAT(socket.events, ElementsAre("timeout 0")) << "the cancelled look-up never answers";
}

TEST_F(SocketTest, NotificationsStopTheCountdownAndNoLimitMeansNoTimer)
{
    testsupport::LoopbackListener listener;
    socket.TimeoutConnect = 5;
    ConnectTo(listener.Port());
    EXPECT_NE(socket.TimerId, 0u);
    EXPECT_EQ(socket.SecondsLeft, 5);
    const int peer = listener.Accept();
    ASSERT_TRUE(WaitForEvents(1));
    EXPECT_EQ(socket.events[0], "connect 0");
    EXPECT_EQ(socket.TimerId, 0u);
    socket.Close();

    // The limits the program stores are 0: then nothing ever starts a timer.
    socket.TimeoutConnect = 0;
    socket.TimeoutArp = 0;
    ConnectTo(listener.Port());
    EXPECT_EQ(socket.TimerId, 0u);
    socket.Close();
    socket.LookupHost("localhost");
    EXPECT_EQ(socket.TimerId, 0u);
    socket.Close();
    testsupport::CloseDescriptor(peer);
}

} // namespace
} // namespace net
