// The hidden window's answers to the messages it does not get from the sockets library.
#include "tests/net/SocketFixture.h"

#include "platform/messages/HiddenWindow.h"
#include "platform/messages/MessageQueue.h"
#include "tests/support/EventLoop.h"

#include <gtest/gtest.h>

namespace net {
namespace {

namespace msg = platform::messages;

TEST(VelaSocketWindow, OwnMessagesReachOnMessageWhenAssigned)
{
    TVelaSocket socket;
    std::vector<msg::UINT> seen;
    socket.OnMessage = [&](Message& message) {
        seen.push_back(message.Msg);
        message.Result = 7;
    };
    ASSERT_TRUE(msg::PostWindowMessage(socket.WindowHandle, msg::kUserMessage + 2, 0, 0));
    ASSERT_TRUE(testsupport::RunUntil([&] { return !seen.empty(); }));
    EXPECT_EQ(seen, std::vector<msg::UINT>{msg::kUserMessage + 2});
    EXPECT_EQ(msg::SendWindowMessage(socket.WindowHandle, msg::kUserMessage + 9, 0, 0), 7);

    // Without a handler the system's default answers; nothing else happens.
    socket.OnMessage = nullptr;
    EXPECT_EQ(msg::SendWindowMessage(socket.WindowHandle, msg::kUserMessage + 2, 0, 0), 0);
}

TEST(VelaSocketWindow, SessionEndIsAllowed)
{
    TVelaSocket socket;
    EXPECT_EQ(msg::SendWindowMessage(socket.WindowHandle, msg::kQueryEndSessionMessage, 0, 0), 1);
}

TEST(VelaSocketWindow, HiddenWindowLivesAsLongAsTheComponent)
{
    msg::HWND window = 0;
    {
        TVelaSocket socket;
        window = socket.WindowHandle;
        EXPECT_TRUE(msg::IsWindow(window));
        EXPECT_EQ(socket.Socket, platform::winsock::kINVALID_SOCKET);
        EXPECT_FALSE(socket.Loaded) << "nothing is loaded until the library is started";
    }
    EXPECT_FALSE(msg::IsWindow(window));
}

TEST_F(SocketTest, ATimerTickOfAnotherSourceCountsDownToo)
{
    // The tick's timer number is not examined: whatever kTimerMessage arrives counts a second.
    socket.SecondsLeft = 2;
    msg::SendWindowMessage(socket.WindowHandle, msg::kTimerMessage, 99, 0);
    EXPECT_EQ(socket.SecondsLeft, 1);
    EXPECT_TRUE(socket.events.empty());
    msg::SendWindowMessage(socket.WindowHandle, msg::kTimerMessage, 99, 0);
    EXPECT_EQ(socket.events, std::vector<std::string>{"timeout 0"});
}

} // namespace
} // namespace net
