#include "platform/messages/MessageQueue.h"
#include "platform/winsock/Faults.h"
#include "tests/platform/winsock/FirstDifference.h"
#include "tests/platform/winsock/ScopedSeam.h"
#include "tests/platform/winsock/WinsockTest.h"
#include "tests/support/EventLoop.h"

#include <gtest/gtest.h>

#include <QTimer>

#include <cerrno>
#include <chrono>
#include <string>

namespace winsocktest {
namespace {

namespace wsk = platform::winsock;

using GatheringTest = WinsockTest;

// Numbered lines of 78 bytes, the line ending included, as a mail body is sent.
std::string Lines(std::size_t count)
{
    const std::string words = " gathered by the sockets library and sent in the order of sending";
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        std::string line = std::to_string(10000000 + i) + words;
        line.resize(76, '.');
        text += line + "\r\n";
    }
    return text;
}

TEST_F(GatheringTest, ManySmallSendsArriveWholeAndInOrder)
{
    testsupport::LoopbackListener listener;
    PeerSocket peer;
    const wsk::SOCKET socket = OpenConnected(listener, peer);
    const std::string text = Lines(13500); // a little over a megabyte

    auto received = peer.ReadInBackground(text.size());
    std::size_t writes = 1;
    for (std::size_t at = 0; at < text.size();) {
        const int sent = ws.send(socket, text.data() + at, 78, 0);
        if (sent == wsk::kSOCKET_ERROR) {
            // As its callers do: wait for FD_WRITE and try the same line again.
            ASSERT_EQ(LastError(), wsk::kWSAEWOULDBLOCK);
            ASSERT_TRUE(WaitForEvents(socket, wsk::kFD_WRITE, ++writes));
            continue;
        }
        ASSERT_GT(sent, 0);
        at += static_cast<std::size_t>(sent);
    }
    ASSERT_TRUE(testsupport::RunUntil([&] { return IsReady(received); }));
    const std::string got = received.get();
    EXPECT_EQ(got.size(), text.size());
    EXPECT_EQ(FirstDifference(got, text), std::string::npos);
}

TEST_F(GatheringTest, AcceptedBytesGoOutWhenTheThreadWaitsWithoutAnotherSend)
{
    enum class Wait { EventLoop, WaitMessage };
    for (const Wait wait : {Wait::EventLoop, Wait::WaitMessage}) {
        SCOPED_TRACE(wait == Wait::EventLoop ? "event loop" : "WaitMessage");
        testsupport::LoopbackListener listener;
        PeerSocket peer;
        const wsk::SOCKET socket = OpenConnected(listener, peer);
        ASSERT_EQ(ws.send(socket, "EHLO host\r\n", 11, 0), 11);

        if (wait == Wait::EventLoop) {
            ASSERT_TRUE(testsupport::RunUntil([&] { return peer.HasDataWaiting(); }));
        } else {
            // The timer only makes WaitMessage return; nothing else is due to arrive.
            QTimer::singleShot(0, [] {});
            platform::messages::WaitMessage();
        }
        // Read without running the event loop: the bytes must be on their way already.
        EXPECT_EQ(peer.Read(11), "EHLO host\r\n");
        EXPECT_EQ(ws.closesocket(socket), 0);
    }
}

TEST_F(GatheringTest, ASocketClosedRightAfterSendingStillDeliversEverythingItAccepted)
{
    struct Case {
        const char* what;
        int receiveBuffer; // 0: the system's
        bool fill;         // send until the system takes no more
    };
    const Case cases[] = {
        {"a peer that reads", 0, false},
        {"a slow peer", 4096, true},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.what);
        testsupport::LoopbackListener listener(8, row.receiveBuffer);
        PeerSocket peer;
        const wsk::SOCKET socket = OpenConnected(listener, peer);

        const std::string lines = Lines(40);
        std::string accepted;
        while (accepted.size() < 64u * 1024 * 1024) {
            const int sent = ws.send(socket, lines.data(), static_cast<int>(lines.size()), 0);
            if (sent == wsk::kSOCKET_ERROR) {
                ASSERT_EQ(LastError(), wsk::kWSAEWOULDBLOCK);
                break;
            }
            accepted.append(lines, 0, static_cast<std::size_t>(sent));
            if (!row.fill)
                break;
        }
        EXPECT_EQ(ws.closesocket(socket), 0);

        auto ending = peer.ReadToEndInBackground();
        ASSERT_TRUE(testsupport::RunUntil([&] { return IsReady(ending); }));
        const PeerSocket::Ending got = ending.get();
        EXPECT_TRUE(got.closed);
        EXPECT_EQ(got.data.size(), accepted.size());
        EXPECT_EQ(FirstDifference(got.data, accepted), std::string::npos);
    }
}

TEST_F(GatheringTest, AFailureWhileWritingGatheredBytesIsReportedByTheNextCall)
{
    enum class Next { Send, Recv };
    const struct {
        int hostErrno;
        int error;
        Next next;
    } cases[] = {
        {ECONNRESET, wsk::kWSAECONNRESET, Next::Send},
        {ECONNRESET, wsk::kWSAECONNRESET, Next::Recv},
        {EPIPE, wsk::kWSAECONNRESET, Next::Send},
        {ECONNABORTED, wsk::kWSAECONNABORTED, Next::Recv},
        {ENETDOWN, wsk::kWSAENETDOWN, Next::Send},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(testing::Message() << row.error << (row.next == Next::Send ? " by send" : " by recv"));
        testsupport::LoopbackListener listener;
        PeerSocket peer;
        const wsk::SOCKET socket = OpenConnected(listener, peer);
        ASSERT_EQ(ws.send(socket, "MAIL FROM:<a@b.test>\r\n", 22, 0), 22);

        bool written = false;
        ScopedSeam faults(wsk::SetFaults, [&](wsk::HostCall call) {
            if (call != wsk::HostCall::Send)
                return 0;
            written = true;
            return row.hostErrno;
        });
        ASSERT_TRUE(testsupport::RunUntil([&] { return written; }));

        char buffer[8];
        if (row.next == Next::Send)
            EXPECT_EQ(ws.send(socket, "RCPT TO:<c@d.test>\r\n", 20, 0), wsk::kSOCKET_ERROR);
        else
            EXPECT_EQ(ws.recv(socket, buffer, sizeof buffer, 0), wsk::kSOCKET_ERROR);
        EXPECT_EQ(LastError(), row.error);
        // It stays: the connection is over.
        EXPECT_EQ(ws.send(socket, "QUIT\r\n", 6, 0), wsk::kSOCKET_ERROR);
        EXPECT_EQ(LastError(), row.error);
    }
}

} // namespace
} // namespace winsocktest
