#include "platform/messages/DescriptorWatch.h"

#include "platform/messages/MessageQueue.h"
#include "platform/messages/Timers.h"
#include "tests/platform/messages/RecordingWindow.h"
#include "tests/support/EventLoop.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace platform::messages {
namespace {

using namespace std::chrono_literals;
using Kind = DescriptorWatch::Kind;

// Two connected ends, closed with the test.
class DescriptorPair {
public:
    enum class Type { Pipe, SocketPair };

    explicit DescriptorPair(Type type)
    {
        const int result = type == Type::Pipe ? ::pipe(ends_) : ::socketpair(AF_UNIX, SOCK_STREAM, 0, ends_);
        EXPECT_EQ(result, 0);
    }
    ~DescriptorPair()
    {
        ::close(ends_[0]);
        ::close(ends_[1]);
    }
    DescriptorPair(const DescriptorPair&) = delete;
    DescriptorPair& operator=(const DescriptorPair&) = delete;

    int Reader() const { return ends_[0]; }
    int Writer() const { return ends_[1]; }
    void Write(const std::string& data) const { ASSERT_EQ(::write(Writer(), data.data(), data.size()), ssize_t(data.size())); }
    std::string Drain() const
    {
        char buffer[256];
        const ssize_t got = ::read(Reader(), buffer, sizeof buffer);
        return got > 0 ? std::string(buffer, static_cast<std::size_t>(got)) : std::string();
    }

private:
    int ends_[2] = {-1, -1};
};

class DescriptorWatchTest : public testing::TestWithParam<DescriptorPair::Type> {
protected:
    DescriptorPair pair_{GetParam()};
    int calls_ = 0;
};

TEST_P(DescriptorWatchTest, ReadableCallsWhileDataWaitsAndStopsOnceDrained)
{
    DescriptorWatch watch(pair_.Reader(), Kind::Readable, [this] { ++calls_; });
    EXPECT_TRUE(watch.IsEnabled());
    testsupport::RunFor(50ms);
    EXPECT_EQ(calls_, 0) << "nothing to read yet";

    pair_.Write("x");
    ASSERT_TRUE(testsupport::RunUntil([this] { return calls_ >= 3; })) << "it keeps calling while data waits";

    EXPECT_EQ(pair_.Drain(), "x");
    testsupport::RunFor(50ms); // a call already on its way may still come
    const int drained = calls_;
    testsupport::RunFor(100ms);
    EXPECT_EQ(calls_, drained);
}

TEST_P(DescriptorWatchTest, ADisabledWatchDoesNotCallUntilEnabledAgain)
{
    DescriptorWatch watch(pair_.Reader(), Kind::Readable, [this] { ++calls_; });
    watch.SetEnabled(false);
    watch.SetEnabled(false);
    EXPECT_FALSE(watch.IsEnabled());
    pair_.Write("x");
    testsupport::RunFor(100ms);
    EXPECT_EQ(calls_, 0);

    watch.SetEnabled(true);
    EXPECT_TRUE(watch.IsEnabled());
    EXPECT_TRUE(testsupport::RunUntil([this] { return calls_ >= 1; }));
}

TEST_P(DescriptorWatchTest, WritableCallsAtOnceOnAnEmptyChannel)
{
    DescriptorWatch watch(pair_.Writer(), Kind::Writable, [this] { ++calls_; });
    EXPECT_TRUE(testsupport::RunUntil([this] { return calls_ >= 1; }));
}

TEST_P(DescriptorWatchTest, TheCallbackMayDestroyItsOwnWatch)
{
    // The callback reads its own capture after the watch is gone, so the capture must live on.
    std::string seen;
    std::unique_ptr<DescriptorWatch> watch;
    watch = std::make_unique<DescriptorWatch>(pair_.Reader(), Kind::Readable,
                                              [this, &watch, &seen, tag = std::string(100, 'd')] {
                                                  ++calls_;
                                                  watch.reset();
                                                  seen = tag;
                                              });
    pair_.Write("left unread");
    ASSERT_TRUE(testsupport::RunUntil([this] { return calls_ >= 1; }));
    testsupport::RunFor(100ms);

    EXPECT_EQ(calls_, 1) << "a destroyed watch calls no more, though data still waits";
    EXPECT_EQ(seen, std::string(100, 'd'));
}

TEST_P(DescriptorWatchTest, ADestroyedWatchCallsNoMore)
{
    auto watch = std::make_unique<DescriptorWatch>(pair_.Reader(), Kind::Readable, [this] { ++calls_; });
    watch.reset();
    pair_.Write("x");
    testsupport::RunFor(100ms);
    EXPECT_EQ(calls_, 0);
}

INSTANTIATE_TEST_SUITE_P(OnPipeAndSocketPair, DescriptorWatchTest,
                         testing::Values(DescriptorPair::Type::Pipe, DescriptorPair::Type::SocketPair));

TEST(DescriptorWatchOnOneSocketTest, ReadableAndWritableWatchesOfOneDescriptorAreIndependent)
{
    DescriptorPair pair(DescriptorPair::Type::SocketPair);
    int readable = 0;
    int writable = 0;
    DescriptorWatch readWatch(pair.Reader(), Kind::Readable, [&] { ++readable; });
    DescriptorWatch writeWatch(pair.Reader(), Kind::Writable, [&] { ++writable; });

    ASSERT_TRUE(testsupport::RunUntil([&] { return writable >= 1; }));
    EXPECT_EQ(readable, 0);

    writeWatch.SetEnabled(false);
    const int writableBefore = writable;
    pair.Write("x");
    ASSERT_TRUE(testsupport::RunUntil([&] { return readable >= 1; }));
    EXPECT_EQ(writable, writableBefore);
}

TEST(DescriptorWatchOfAClosedDescriptorTest, IsLeftOutWithoutACallAndTheLoopStillSleeps)
{
    DescriptorPair live(DescriptorPair::Type::Pipe);
    int closedEnds[2];
    ASSERT_EQ(::pipe(closedEnds), 0);
    int closedCalls = 0;
    int liveCalls = 0;
    DescriptorWatch closedWatch(closedEnds[0], Kind::Readable, [&] { ++closedCalls; });
    DescriptorWatch liveWatch(live.Reader(), Kind::Readable, [&] { ++liveCalls; });
    // Closed under its watch, and no descriptor is made after it, so its number stays free.
    ::close(closedEnds[0]);
    ::close(closedEnds[1]);

    live.Write("x");
    ASSERT_TRUE(testsupport::RunUntil([&] { return liveCalls >= 1; })) << "the other watch goes on";
    EXPECT_EQ(live.Drain(), "x");

    // Nothing is ready but a timer's tick: waits come back for it, not at every turn.
    std::vector<messagestest::Delivered> log;
    messagestest::RecordingWindow window(log);
    ASSERT_EQ(SetTimer(window.Handle(), 5, 60), 5u);
    int waits = 0;
    while (log.empty() && waits < 1000) {
        WaitMessage();
        ProcessMessages();
        ++waits;
    }
    KillTimer(window.Handle(), 5);
    EXPECT_FALSE(log.empty());
    EXPECT_LT(waits, 50) << "the closed descriptor woke the loop at every turn";
    EXPECT_EQ(closedCalls, 0);
}

} // namespace
} // namespace platform::messages
