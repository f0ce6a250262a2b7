#include "tests/net/SocketFixture.h"

#include "tests/support/EventLoop.h"

namespace net {

RecordingSocket::RecordingSocket()
{
    const auto record = [this](const char* name) {
        return [this, name](platform::component::TComponent* sender) {
            EXPECT_EQ(sender, this);
            events.push_back(std::string(name) + " " + std::to_string(LastError));
        };
    };
    OnConnect = record("connect");
    OnRead = record("read");
    OnWrite = record("write");
    OnClose = record("close");
    OnTimeout = record("timeout");
}

void RecordingSocket::LookupDone()
{
    events.push_back("lookup " + std::to_string(LastError));
}

void SocketTest::SetUp()
{
    ASSERT_TRUE(socket.StartWinsock());
}

bool SocketTest::WaitForEvents(std::size_t count)
{
    return testsupport::RunUntil([&] { return socket.events.size() >= count; });
}

void SocketTest::ConnectTo(std::uint16_t port)
{
    socket.CreateSocket();
    ASSERT_EQ(socket.LastError, 0);
    socket.SetAddress("127.0.0.1");
    socket.SetPort(port);
    socket.Connect();
    ASSERT_EQ(socket.LastError, 0) << "a connect under way is no error";
}

int SocketTest::ConnectToPeer(testsupport::LoopbackListener& listener)
{
    ConnectTo(listener.Port());
    const int peer = listener.Accept();
    EXPECT_GE(peer, 0);
    EXPECT_TRUE(WaitForEvents(2)) << "no connect and write notifications";
    return peer;
}

} // namespace net
