#include "tests/platform/winsock/WinsockTest.h"

#include "tests/support/EventLoop.h"

#include <algorithm>

namespace winsocktest {

namespace wsk = platform::winsock;

void WinsockTest::SetUp()
{
    ASSERT_TRUE(ws.Complete());
    wsk::WSADATA data{};
    ASSERT_EQ(ws.WSAStartup(0x0101, &data), 0);
}

void WinsockTest::TearDown()
{
    while (ws.WSACleanup() == 0) {
    }
}

wsk::SOCKADDR_IN WinsockTest::Address(const char* dotted, std::uint16_t port) const
{
    wsk::SOCKADDR_IN address{};
    address.sin_family = wsk::kAF_INET;
    address.sin_port = ws.htons(port);
    address.sin_addr.s_addr = ws.inet_addr(dotted);
    return address;
}

int WinsockTest::Connect(wsk::SOCKET socket, const char* dotted, std::uint16_t port)
{
    const wsk::SOCKADDR_IN address = Address(dotted, port);
    return ws.connect(socket, reinterpret_cast<const wsk::SOCKADDR*>(&address), sizeof address);
}

wsk::SOCKET WinsockTest::OpenNotifyingSocket()
{
    const wsk::SOCKET socket = ws.socket(wsk::kAF_INET, wsk::kSOCK_STREAM, 0);
    EXPECT_NE(socket, wsk::kINVALID_SOCKET) << "error " << LastError();
    if (socket == wsk::kINVALID_SOCKET)
        return socket;
    EXPECT_EQ(ws.WSAAsyncSelect(socket, log.Window(), kSocketMessage, kAllEvents), 0) << "error " << LastError();
    return socket;
}

wsk::SOCKET WinsockTest::OpenConnected(testsupport::LoopbackListener& listener, PeerSocket& peer)
{
    const wsk::SOCKET socket = OpenNotifyingSocket();
    if (socket == wsk::kINVALID_SOCKET)
        return socket;
    EXPECT_EQ(Connect(socket, "127.0.0.1", listener.Port()), wsk::kSOCKET_ERROR);
    EXPECT_EQ(LastError(), wsk::kWSAEWOULDBLOCK);
    peer = PeerSocket(listener.Accept());
    EXPECT_TRUE(peer.IsOpen());
    EXPECT_TRUE(WaitForEvents(socket, wsk::kFD_WRITE)) << testing::PrintToString(EventsOf(socket));
    return socket;
}

std::vector<SocketEvent> WinsockTest::EventsOf(wsk::SOCKET socket) const
{
    return log.EventsOf(socket, kSocketMessage);
}

bool WinsockTest::WaitForEvents(wsk::SOCKET socket, long event, std::size_t count)
{
    return testsupport::RunUntil([&] {
        const auto events = EventsOf(socket);
        return static_cast<std::size_t>(std::count_if(events.begin(), events.end(), [&](const SocketEvent& seen) {
                   return seen.event == event;
               })) >= count;
    });
}

} // namespace winsocktest
