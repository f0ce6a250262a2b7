// The plain loop alone (the Qt driver has its own answer to a failing poll).
#include "platform/messages/DescriptorWatch.h"
#include "platform/messages/Timers.h"
#include "tests/platform/messages/RecordingWindow.h"
#include "tests/support/EventLoop.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <memory>
#include <vector>

namespace platform::messages {
namespace {

TEST(PlainLoopTest, GoesOnWhenPollRefusesMoreDescriptorsThanTheProcessMayOpen)
{
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    const int lowestFree = ::dup(0);
    ASSERT_GE(lowestFree, 0);
    ::close(lowestFree);
    // More watches (of one idle pipe) than the lowered limit lets poll() take.
    std::vector<std::unique_ptr<DescriptorWatch>> watches;
    for (int i = 0; i <= lowestFree; ++i)
        watches.push_back(std::make_unique<DescriptorWatch>(ends[0], DescriptorWatch::Kind::Readable, [] {}));
    std::vector<messagestest::Delivered> log;
    messagestest::RecordingWindow window(log);
    rlimit limit{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
    rlimit fewer = limit;
    fewer.rlim_cur = static_cast<rlim_t>(lowestFree);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &fewer), 0);

    ASSERT_EQ(SetTimer(window.Handle(), 7, 20), 7u);
    const bool ticked = testsupport::RunUntil([&] { return !log.empty(); });
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &limit), 0);
    KillTimer(window.Handle(), 7);
    watches.clear();
    ::close(ends[0]);
    ::close(ends[1]);
    ASSERT_TRUE(ticked);
    EXPECT_EQ(log.front().message, kTimerMessage);
}

} // namespace
} // namespace platform::messages
