#include "platform/messages/Timers.h"

#include "platform/messages/HiddenWindow.h"
#include "platform/messages/MessageQueue.h"
#include "tests/platform/messages/RecordingWindow.h"
#include "tests/support/EventLoop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

namespace platform::messages {
namespace {

using namespace std::chrono_literals;
using messagestest::Delivered;
using messagestest::RecordingWindow;

// Looks at the queue without changing it.
int TicksWaiting(HWND window, std::uintptr_t id)
{
    int waiting = 0;
    DiscardPosted([&](const PostedMessage& message) {
        if (message.window == window && message.message == kTimerMessage && message.wParam == id)
            ++waiting;
        return false;
    });
    return waiting;
}

class TimersTest : public testing::Test {
protected:
    std::size_t TicksOf(HWND window) const
    {
        return std::ranges::count_if(log_, [window](const Delivered& d) { return d.window == window; });
    }

    // Sleeps until the timer's tick is queued: the loop wakes for the timer, and WaitMessage
    // returns before the tick is handed on.
    bool WaitForAWaitingTick(HWND window, std::uintptr_t id)
    {
        for (int round = 0; round < 1000; ++round) {
            WaitMessage();
            if (TicksWaiting(window, id) > 0)
                return true;
        }
        return false;
    }

    std::vector<Delivered> log_;
    RecordingWindow first_{log_};
    RecordingWindow second_{log_};
};

TEST_F(TimersTest, TicksReachTheirWindowWithTheTimersId)
{
    EXPECT_EQ(SetTimer(first_.Handle(), 1, 10), 1u);
    EXPECT_EQ(SetTimer(second_.Handle(), 2, 10), 2u);

    ASSERT_TRUE(testsupport::RunUntil([&] { return TicksOf(first_.Handle()) >= 2 && TicksOf(second_.Handle()) >= 2; }));

    for (const Delivered& tick : log_) {
        const Delivered expected{tick.window, kTimerMessage, tick.window == first_.Handle() ? 1u : 2u, 0};
        EXPECT_EQ(tick, expected);
    }
}

TEST_F(TimersTest, SetTimerAnswersZeroWithoutAWindowOrAnId)
{
    RecordingWindow gone(log_);
    const HWND goneHandle = gone.Handle();
    gone.Destroy();
    const struct {
        HWND window;
        std::uintptr_t id;
    } cases[] = {{0, 1}, {goneHandle, 1}, {first_.Handle() + 1, 1}, {first_.Handle(), 0}};
    for (const auto& row : cases) {
        EXPECT_EQ(SetTimer(row.window, row.id, 10), 0u) << row.window << " " << row.id;
        EXPECT_FALSE(KillTimer(row.window, row.id)) << "nothing was started";
    }
}

TEST_F(TimersTest, SettingARunningTimerAgainReplacesItsInterval)
{
    ASSERT_EQ(SetTimer(first_.Handle(), 1, 3'600'000), 1u);
    ASSERT_EQ(SetTimer(first_.Handle(), 1, 10), 1u);
    EXPECT_TRUE(testsupport::RunUntil([&] { return TicksOf(first_.Handle()) >= 1; }));
}

TEST_F(TimersTest, ABusyThreadFindsOneTickNotSeveral)
{
    int waitingBehindFirstTick = -1;
    first_.OnMessage = [&](Message&) {
        if (waitingBehindFirstTick < 0)
            waitingBehindFirstTick = TicksWaiting(first_.Handle(), 1);
    };
    ASSERT_EQ(SetTimer(first_.Handle(), 1, 10), 1u);

    // Busy for many intervals without looking at the queue.
    std::this_thread::sleep_for(300ms);
    ProcessMessages();
    EXPECT_LE(TicksWaiting(first_.Handle(), 1), 1);
    ASSERT_TRUE(testsupport::RunUntil([&] { return waitingBehindFirstTick >= 0; }));

    EXPECT_EQ(waitingBehindFirstTick, 0);
}

TEST_F(TimersTest, KillTimerStopsTheTicksAndDropsTheWaitingOne)
{
    ASSERT_EQ(SetTimer(first_.Handle(), 1, 10), 1u);
    ASSERT_TRUE(WaitForAWaitingTick(first_.Handle(), 1));
    const std::size_t before = log_.size();

    EXPECT_TRUE(KillTimer(first_.Handle(), 1));
    EXPECT_EQ(TicksWaiting(first_.Handle(), 1), 0);
    ProcessMessages();
    testsupport::RunFor(150ms);

    EXPECT_EQ(log_.size(), before);
    EXPECT_FALSE(KillTimer(first_.Handle(), 1)) << "already killed";
}

TEST_F(TimersTest, ADiscardedTickDoesNotStopTheTimer)
{
    ASSERT_EQ(SetTimer(first_.Handle(), 1, 10), 1u);
    ASSERT_TRUE(WaitForAWaitingTick(first_.Handle(), 1));
    const HWND first = first_.Handle();
    DiscardPosted([first](const PostedMessage& message) { return message.window == first; });

    EXPECT_TRUE(testsupport::RunUntil([&] { return TicksOf(first) >= 1; }));
}

TEST_F(TimersTest, DestroyingAWindowStopsItsTimersOnly)
{
    ASSERT_EQ(SetTimer(first_.Handle(), 1, 10), 1u);
    ASSERT_EQ(SetTimer(first_.Handle(), 3, 10), 3u);
    ASSERT_EQ(SetTimer(second_.Handle(), 2, 10), 2u);
    ASSERT_TRUE(testsupport::RunUntil([&] { return TicksOf(first_.Handle()) >= 2; }));

    const HWND first = first_.Handle();
    first_.Destroy();
    const std::size_t firstTicks = TicksOf(first);
    const std::size_t secondTicks = TicksOf(second_.Handle());
    ASSERT_TRUE(testsupport::RunUntil([&] { return TicksOf(second_.Handle()) >= secondTicks + 3; }));

    EXPECT_EQ(TicksOf(first), firstTicks);
    EXPECT_EQ(SetTimer(first, 1, 10), 0u);
}

} // namespace
} // namespace platform::messages
