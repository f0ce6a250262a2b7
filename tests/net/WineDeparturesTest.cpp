// The component under a sockets library that departs from the documented interface where
// Wine's does: handles reused at once, look-ups answered after they were cancelled, the last
// error left over from an earlier call.
#include "tests/net/SocketFixture.h"

#include "net/velasock/WinsockEntries.h"
#include "platform/messages/MessageQueue.h"
#include "tests/support/EventLoop.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace net {
namespace {

namespace msg = platform::messages;
namespace ws = platform::winsock;
using testing::ElementsAre;

const std::string kWineLike = std::string(FAKES_DIR) + "/libfake_wsock_wine_like.so";
constexpr msg::UINT kSentinel = msg::kUserMessage + 40;

class WineDeparturesTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(socket.LoadWinsock(kWineLike));
        ASSERT_TRUE(socket.StartWinsock());
        socket.OnMessage = [this](Message& message) {
            if (message.Msg == kSentinel)
                sentinelSeen = true;
        };
    }

    // Lets everything queued so far be delivered: the sentinel comes after it.
    void DeliverQueued()
    {
        sentinelSeen = false;
        ASSERT_TRUE(msg::PostWindowMessage(socket.WindowHandle, kSentinel, 0, 0));
        ASSERT_TRUE(testsupport::RunUntil([this] { return sentinelSeen; }));
    }

    void ConnectSocket()
    {
        socket.CreateSocket();
        socket.SetAddress("127.0.0.1");
        socket.SetPort(25);
        socket.Connect();
    }

    RecordingSocket socket;
    bool sentinelSeen = false;
};

TEST_F(WineDeparturesTest, NotificationsOfAClosedSocketDoNotReachTheNextOnItsHandle)
{
    ConnectSocket();
    const ws::SOCKET first = socket.Socket;
    socket.Close();
    socket.CreateSocket();
    ASSERT_EQ(socket.Socket, first) << "the stand-in gives the closed handle out again";
    DeliverQueued();
    EXPECT_TRUE(socket.events.empty());

    // The new socket's own notifications arrive, once each.
    socket.Connect();
    DeliverQueued();
    EXPECT_THAT(socket.events, ElementsAre("connect 0", "read 0"));
}

TEST_F(WineDeparturesTest, NotificationNamingAnotherSocketIsIgnored)
{
    ConnectSocket();
    DeliverQueued();
    socket.events.clear();
    socket.TimerId = 0;
    socket.StartTimeout(5);
    const std::uintptr_t timer = socket.TimerId;
    ASSERT_NE(timer, 0u);
    msg::PostWindowMessage(socket.WindowHandle, TVelaSocket::WM_SOCKETEVENT, socket.Socket + 1, msg::MakeLong(ws::kFD_CLOSE, 0));
    DeliverQueued();
    EXPECT_TRUE(socket.events.empty());
    EXPECT_TRUE(socket.Connected);
    EXPECT_EQ(socket.TimerId, timer) << "an ignored notification leaves the timeout running";
    socket.Close();
}

TEST_F(WineDeparturesTest, LookupAnsweredAfterItsCancelIsIgnored)
{
    socket.LookupHost("late.example.org");
    ASSERT_NE(socket.LookupHandle, 0u);
    const ws::HANDLE cancelled = socket.LookupHandle;
    socket.Close();
    DeliverQueued();

    // An answer that comes later still, as from a resolver thread, is ignored as well.
    msg::PostWindowMessage(socket.WindowHandle, TVelaSocket::WM_LOOKUPDONE, cancelled, 0);
    DeliverQueued();
    EXPECT_TRUE(socket.events.empty());
    EXPECT_EQ(socket.LookupAddress, 0u);

    // A new look-up given the same handle is not answered by the old one's reply.
    socket.LookupHost("again.example.org");
    ASSERT_EQ(socket.LookupHandle, cancelled);
    DeliverQueued();
    EXPECT_TRUE(socket.events.empty());
    socket.Close();
    DeliverQueued();
    EXPECT_TRUE(socket.events.empty());
}

TEST_F(WineDeparturesTest, CallsThatSucceedReportNoError)
{
    ASSERT_EQ(Winsock().WSAGetLastError(), ws::kWSAENOTSOCK) << "the stand-in leaves an old error behind";
    socket.CreateSocket();
    socket.LastError = 4242;
    socket.Close();
    EXPECT_EQ(socket.LastError, 0);

    socket.LastError = 4242;
    EXPECT_EQ(socket.GetLocalHostName(), "winehost");
    EXPECT_EQ(socket.LastError, 0);
}

} // namespace
} // namespace net
