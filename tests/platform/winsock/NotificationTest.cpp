#include "tests/platform/winsock/FirstDifference.h"
#include "tests/platform/winsock/WinsockTest.h"
#include "tests/support/EventLoop.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

namespace winsocktest {
namespace {

namespace wsk = platform::winsock;
namespace msg = platform::messages;
using testing::ElementsAre;
using testing::IsEmpty;

using NotificationTest = WinsockTest;

constexpr SocketEvent Connected{wsk::kFD_CONNECT, 0};
constexpr SocketEvent Writable{wsk::kFD_WRITE, 0};
constexpr SocketEvent Readable{wsk::kFD_READ, 0};

// Numbered lines, as a mail dialogue sends them.
std::string Lines(std::size_t count)
{
    std::string text;
    for (std::size_t i = 0; i < count; ++i)
        text += "Line " + std::to_string(1000 + i) + " of the notifications\r\n";
    return text;
}

TEST_F(NotificationTest, ARefusedConnectIsReportedByFDConnectWithTheEventLowAndTheErrorHigh)
{
    testsupport::RefusingPort refusing;
    const wsk::SOCKET socket = OpenNotifyingSocket();
    ASSERT_EQ(Connect(socket, "127.0.0.1", refusing.Port()), wsk::kSOCKET_ERROR);
    EXPECT_EQ(LastError(), wsk::kWSAEWOULDBLOCK);

    ASSERT_TRUE(WaitForEvents(socket, wsk::kFD_CONNECT));
    ASSERT_EQ(log.Messages().size(), 1u);
    const msg::Message& message = log.Messages()[0];
    EXPECT_EQ(message.Msg, kSocketMessage);
    EXPECT_EQ(message.WParam, socket);
    EXPECT_EQ(message.LParam, (10061 << 16) | 0x10);
    EXPECT_THAT(EventsOf(socket), ElementsAre(SocketEvent{wsk::kFD_CONNECT, wsk::kWSAECONNREFUSED}));
}

TEST_F(NotificationTest, AConnectionGivesOneFDWriteAndNoMoreWhileSendsSucceed)
{
    // A peer slow to read, so that what is sent waits in the library for a while.
    testsupport::LoopbackListener listener(8, 4096);
    PeerSocket peer;
    const wsk::SOCKET socket = OpenConnected(listener, peer);
    ASSERT_THAT(EventsOf(socket), ElementsAre(Connected, Writable));

    // Small sends, one larger than the system takes at once, then small ones again.
    const std::string before = Lines(20);
    const std::string block(4 * 1024 * 1024, 'B');
    const std::string after = Lines(20);
    for (std::size_t at = 0; at < before.size(); at += 42) {
        const std::string line = before.substr(at, 42);
        ASSERT_EQ(ws.send(socket, line.data(), static_cast<int>(line.size()), 0), static_cast<int>(line.size()));
    }
    const int accepted = ws.send(socket, block.data(), static_cast<int>(block.size()), 0);
    ASSERT_GT(accepted, 0) << "error " << LastError();
    ASSERT_EQ(ws.send(socket, after.data(), static_cast<int>(after.size()), 0), static_cast<int>(after.size()));
    const std::string expected = before + block.substr(0, static_cast<std::size_t>(accepted)) + after;

    auto received = peer.ReadInBackground(expected.size());
    ASSERT_TRUE(testsupport::RunUntil([&] { return IsReady(received); }));
    const std::string got = received.get();
    EXPECT_EQ(got.size(), expected.size());
    EXPECT_EQ(FirstDifference(got, expected), std::string::npos);
    testsupport::RunFor(std::chrono::milliseconds(100));
    EXPECT_THAT(EventsOf(socket), ElementsAre(Connected, Writable));
}

TEST_F(NotificationTest, FiveBytesThenAnOrderlyCloseGiveFDReadUntilAllIsReadThenFDClose)
{
    testsupport::LoopbackListener listener;
    PeerSocket peer;
    const wsk::SOCKET socket = OpenConnected(listener, peer);
    char buffer[16] = {};
    EXPECT_EQ(ws.recv(socket, buffer, sizeof buffer, 0), wsk::kSOCKET_ERROR);
    EXPECT_EQ(LastError(), wsk::kWSAEWOULDBLOCK);

    ASSERT_TRUE(peer.Write("12345"));
    peer.Close();
    ASSERT_TRUE(WaitForEvents(socket, wsk::kFD_READ));
    ASSERT_EQ(ws.recv(socket, buffer, 3, 0), 3);
    EXPECT_EQ(std::string(buffer, 3), "123");
    ASSERT_TRUE(WaitForEvents(socket, wsk::kFD_READ, 2));
    ASSERT_EQ(ws.recv(socket, buffer, sizeof buffer, 0), 2);
    EXPECT_EQ(std::string(buffer, 2), "45");
    ASSERT_TRUE(WaitForEvents(socket, wsk::kFD_CLOSE));

    EXPECT_THAT(EventsOf(socket),
                ElementsAre(Connected, Writable, Readable, Readable, SocketEvent{wsk::kFD_CLOSE, 0}));
    // Once the peer's end has been read, a receive answers the end of the stream.
    EXPECT_EQ(ws.recv(socket, buffer, sizeof buffer, 0), 0);
    EXPECT_EQ(ws.recv(socket, buffer, sizeof buffer, 0), 0);
    testsupport::RunFor(std::chrono::milliseconds(100));
    EXPECT_EQ(EventsOf(socket).size(), 5u);
}

TEST_F(NotificationTest, AResetByThePeerIsReportedByFDCloseAndByEveryLaterCall)
{
    constexpr SocketEvent Reset{wsk::kFD_CLOSE, wsk::kWSAECONNRESET};
    struct Case {
        std::string before; // sent by the peer ahead of the reset, and still handed out
        std::vector<SocketEvent> events;
    };
    const Case cases[] = {
        {"", {Connected, Writable, Reset}},
        {"hello", {Connected, Writable, Readable, Reset}},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE("bytes before the reset: \"" + row.before + "\"");
        testsupport::LoopbackListener listener;
        PeerSocket peer;
        const wsk::SOCKET socket = OpenConnected(listener, peer);
        if (!row.before.empty()) {
            ASSERT_TRUE(peer.Write(row.before));
        }
        peer.Reset();

        char buffer[16];
        if (!row.before.empty()) {
            ASSERT_TRUE(WaitForEvents(socket, wsk::kFD_READ));
            ASSERT_EQ(ws.recv(socket, buffer, sizeof buffer, 0), static_cast<int>(row.before.size()));
            EXPECT_EQ(std::string(buffer, row.before.size()), row.before);
        }
        ASSERT_TRUE(WaitForEvents(socket, wsk::kFD_CLOSE));
        EXPECT_EQ(EventsOf(socket), row.events);
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(ws.recv(socket, buffer, sizeof buffer, 0), wsk::kSOCKET_ERROR);
            EXPECT_EQ(LastError(), wsk::kWSAECONNRESET);
            EXPECT_EQ(ws.send(socket, "QUIT\r\n", 6, 0), wsk::kSOCKET_ERROR);
            EXPECT_EQ(LastError(), wsk::kWSAECONNRESET);
        }
        EXPECT_EQ(ws.closesocket(socket), 0);
    }
}

TEST_F(NotificationTest, AnOrderlyCloseIsReportedAsOrderlyWhateverALaterWriteMeets)
{
    // The peer answers and closes; our QUIT then meets its reset. That reset is no part of
    // how the connection ended.
    const struct {
        const char* what;
        bool readTheEnd;   // recv saw the end of the stream before the reset came
        bool sendAgain;    // a write after the reset, which fails
    } cases[] = {
        {"end read, then a failing send", true, true},
        {"end read, nothing more", true, false},
        {"end never read, a failing send", false, true},
        {"end never read, nothing more", false, false},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.what);
        testsupport::LoopbackListener listener;
        PeerSocket peer;
        const wsk::SOCKET socket = OpenConnected(listener, peer);
        ASSERT_TRUE(peer.Write("250 queued\r\n"));
        peer.Close();
        ASSERT_TRUE(WaitForEvents(socket, wsk::kFD_READ));
        char buffer[64];
        ASSERT_EQ(ws.recv(socket, buffer, sizeof buffer, 0), 12);
        ASSERT_EQ(ws.send(socket, "QUIT\r\n", 6, 0), 6);
        if (row.readTheEnd) {
            // Writes the QUIT gathered, then meets the end of the stream.
            EXPECT_EQ(ws.recv(socket, buffer, sizeof buffer, 0), 0);
        }
        // Long enough for the reset that answers the QUIT to come back.
        testsupport::RunFor(std::chrono::milliseconds(100));
        if (row.sendAgain) {
            // Gathered, then written by the next call, which answers the failure it met.
            ASSERT_EQ(ws.send(socket, "QUIT\r\n", 6, 0), 6);
            EXPECT_EQ(ws.recv(socket, buffer, sizeof buffer, 0), wsk::kSOCKET_ERROR);
            EXPECT_EQ(LastError(), wsk::kWSAECONNRESET);
        }
        ASSERT_TRUE(WaitForEvents(socket, wsk::kFD_CLOSE));
        EXPECT_THAT(EventsOf(socket), ElementsAre(Connected, Writable, Readable, SocketEvent{wsk::kFD_CLOSE, 0}));
        EXPECT_EQ(ws.closesocket(socket), 0);
    }
}

TEST_F(NotificationTest, AFullSendBufferGivesExactlyOneFDWriteOnceThePeerDrains)
{
    testsupport::LoopbackListener listener(8, 4096);
    PeerSocket peer;
    const wsk::SOCKET socket = OpenConnected(listener, peer);

    const std::string chunk = Lines(100); // a few kilobytes
    std::size_t accepted = 0;
    int result = 0;
    while (accepted < 64u * 1024 * 1024) {
        result = ws.send(socket, chunk.data(), static_cast<int>(chunk.size()), 0);
        if (result == wsk::kSOCKET_ERROR)
            break;
        accepted += static_cast<std::size_t>(result);
    }
    ASSERT_EQ(result, wsk::kSOCKET_ERROR) << "the peer never reads, yet 64 MB went out";
    ASSERT_EQ(LastError(), wsk::kWSAEWOULDBLOCK);
    ASSERT_THAT(EventsOf(socket), ElementsAre(Connected, Writable));

    auto drained = peer.ReadInBackground(accepted);
    ASSERT_TRUE(WaitForEvents(socket, wsk::kFD_WRITE, 2));
    ASSERT_TRUE(testsupport::RunUntil([&] { return IsReady(drained); }));
    EXPECT_EQ(drained.get().size(), accepted);
    testsupport::RunFor(std::chrono::milliseconds(200));
    EXPECT_THAT(EventsOf(socket), ElementsAre(Connected, Writable, Writable));
}

TEST_F(NotificationTest, AClosedSocketGetsNoNewMessagesButThoseQueuedAlready)
{
    testsupport::LoopbackListener listener;
    PeerSocket peer;
    const wsk::SOCKET connected = OpenConnected(listener, peer);
    const wsk::SOCKET connecting = OpenNotifyingSocket();
    ASSERT_EQ(Connect(connecting, "127.0.0.1", listener.Port()), wsk::kSOCKET_ERROR);
    ASSERT_EQ(LastError(), wsk::kWSAEWOULDBLOCK);
    // Connected before asking, so that WSAAsyncSelect queues FD_CONNECT and FD_WRITE at once.
    const wsk::SOCKET queued = ws.socket(wsk::kAF_INET, wsk::kSOCK_STREAM, 0);
    ASSERT_EQ(Connect(queued, "127.0.0.1", listener.Port()), 0) << "error " << LastError();
    ASSERT_EQ(ws.WSAAsyncSelect(queued, log.Window(), kSocketMessage, kAllEvents), 0);
    ASSERT_TRUE(peer.Write("220 ready\r\n"));
    peer.Close();

    // Closed before the event loop could see a connect finish or bytes arrive.
    for (const wsk::SOCKET socket : {connected, connecting, queued})
        EXPECT_EQ(ws.closesocket(socket), 0);
    testsupport::RunFor(std::chrono::milliseconds(300));
    EXPECT_THAT(EventsOf(connected), ElementsAre(Connected, Writable));
    EXPECT_THAT(EventsOf(connecting), IsEmpty());
    EXPECT_THAT(EventsOf(queued), ElementsAre(Connected, Writable));
}

} // namespace
} // namespace winsocktest
