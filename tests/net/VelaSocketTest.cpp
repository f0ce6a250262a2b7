#include "net/velasock/VelaSocket.h"

#include "tests/support/EventLoop.h"
#include "tests/support/Loopback.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace net {
namespace {

using testsupport::RunUntil;

TEST(VelaSocketSmoke, ConnectsReadsAndSees)
{
    testsupport::LoopbackListener listener;
    TVelaSocket socket;
    ASSERT_TRUE(socket.StartWinsock());
    std::vector<std::string> events;
    socket.OnConnect = [&](QObject*) { events.push_back("connect " + std::to_string(socket.LastError)); };
    socket.OnRead = [&](QObject*) {
        char buffer[100];
        const int got = socket.Receive(buffer, sizeof buffer);
        events.push_back("read " + std::string(buffer, got));
    };
    socket.OnClose = [&](QObject*) { events.push_back("close " + std::to_string(socket.LastError)); };
    socket.CreateSocket();
    ASSERT_EQ(socket.LastError, 0);
    socket.SetAddress("127.0.0.1");
    socket.SetPort(listener.Port());
    socket.Connect();
    ASSERT_EQ(socket.LastError, 0);
    const int peer = listener.Accept();
    ASSERT_GE(peer, 0);
    ASSERT_TRUE(RunUntil([&] { return !events.empty(); }));
    EXPECT_EQ(events[0], "connect 0");
    testsupport::WriteAll(peer, "220 hi\r\n");
    ASSERT_TRUE(RunUntil([&] { return events.size() >= 2; }));
    EXPECT_EQ(events[1], "read 220 hi\r\n");
    const std::string helo = "HELO x\r\n";
    EXPECT_EQ(socket.Send(helo.data(), helo.size()), 8);
    testsupport::RunFor(std::chrono::milliseconds(50));
    EXPECT_EQ(testsupport::ReadSome(peer, 8), helo);
    testsupport::CloseDescriptor(peer);
    ASSERT_TRUE(RunUntil([&] { return events.size() >= 3; }));
    EXPECT_EQ(events[2], "close 0");
    EXPECT_EQ(socket.Socket, platform::winsock::INVALID_SOCKET);
}

} // namespace
} // namespace net
