// The send loop of a descendant: pump, hand bytes to Send, and sleep in WaitMessage when the
// socket takes nothing, until a message says that it can take more.
#include "tests/net/SocketFixture.h"

#include "platform/messages/MessageQueue.h"
#include "tests/support/EventLoop.h"
#include "tests/support/Loopback.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

namespace net {
namespace {

namespace msg = platform::messages;

TEST_F(SocketTest, SendLoopSleepsWhileThePeerIsNotReading)
{
    testsupport::LoopbackListener listener(8, 4096);
    const int peer = ConnectToPeer(listener);

    // Enough to fill every buffer between here and a peer that does not read.
    const std::string line = std::string(76, 'L') + "\r\n";
    const std::size_t total = line.size() * 200000;

    std::atomic<bool> stalled{false};
    std::atomic<bool> finished{false};
    std::string received;
    std::thread reader([&] {
        while (!stalled.load())
            std::this_thread::yield();
        received = testsupport::ReadSome(peer, total);
        finished = true;
    });

    int sleeps = 0;
    std::size_t sent = 0;
    while (sent < total && socket.LastError == 0) {
        msg::ProcessMessages();
        const std::size_t offset = sent % line.size();
        const int accepted = socket.Send(line.data() + offset, static_cast<int>(line.size() - offset));
        sent += static_cast<std::size_t>(accepted);
        if (accepted == 0 && socket.LastError == 0) {
            // The reader starts only now, so this thread must sleep until it has drained.
            stalled = true;
            ++sleeps;
            msg::WaitMessage();
        }
    }
    EXPECT_EQ(socket.LastError, 0);
    EXPECT_TRUE(stalled.load()) << "the peer's buffers never filled up";
    // Each sleep ends with something for this thread to do; a loop that spun would count
    // its turns in the millions.
    EXPECT_LT(sleeps, 20000);
    socket.Close();
    // What the close left unwritten is written by the event loop, so it must keep running
    // until the reader has everything.
    testsupport::RunUntil([&] { return finished.load(); });
    reader.join();
    ASSERT_EQ(received.size(), total);
    for (std::size_t at = 0; at < total; at += line.size())
        ASSERT_EQ(received.compare(at, line.size(), line), 0) << "at byte " << at;
}

} // namespace
} // namespace net
