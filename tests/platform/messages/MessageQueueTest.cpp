#include "platform/messages/MessageQueue.h"

#include "platform/messages/HiddenWindow.h"
#include "tests/platform/messages/RecordingWindow.h"
#include "tests/support/EventLoop.h"

#include <gtest/gtest.h>


#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace platform::messages {
namespace {

using messagestest::Delivered;
using messagestest::RecordingWindow;

std::vector<WPARAM> WParams(const std::vector<Delivered>& log)
{
    std::vector<WPARAM> values;
    for (const Delivered& delivered : log)
        values.push_back(delivered.wParam);
    return values;
}

class MessageQueueTest : public testing::Test {
protected:
    std::vector<Delivered> log_;
    RecordingWindow first_{log_};
    RecordingWindow second_{log_};
};

TEST_F(MessageQueueTest, DeliversInPostingOrderAcrossWindows)
{
    EXPECT_TRUE(first_.Post(kUserMessage, 1, 10));
    EXPECT_TRUE(second_.Post(kUserMessage + 1, 2, -20));
    EXPECT_TRUE(first_.Post(kTimerMessage, 3, 30));
    EXPECT_TRUE(log_.empty()) << "posting never calls the procedure itself";

    ProcessMessages();

    const std::vector<Delivered> expected = {
        {first_.Handle(), kUserMessage, 1, 10},
        {second_.Handle(), kUserMessage + 1, 2, -20},
        {first_.Handle(), kTimerMessage, 3, 30},
    };
    EXPECT_EQ(log_, expected);
    ProcessMessages();
    EXPECT_EQ(log_.size(), expected.size()) << "a message is delivered once";
}

TEST_F(MessageQueueTest, TheNullWindowTakesNoMessage)
{
    EXPECT_FALSE(PostWindowMessage(0, kUserMessage, 1, 0));
    ProcessMessages();
    EXPECT_TRUE(log_.empty());
}

TEST_F(MessageQueueTest, MessagesFromOtherThreadsArriveOnThisThreadInEachThreadsOrder)
{
    constexpr WPARAM kPerThread = 500;
    const std::thread::id uiThread = std::this_thread::get_id();
    bool allOnUiThread = true;
    first_.OnMessage = [&](Message&) { allOnUiThread = allOnUiThread && std::this_thread::get_id() == uiThread; };
    second_.OnMessage = first_.OnMessage;

    // The event loop runs while the threads post, so each post must wake it.
    std::vector<std::thread> posters;
    for (WPARAM thread = 0; thread < 2; ++thread) {
        const HWND target = thread == 0 ? first_.Handle() : second_.Handle();
        posters.emplace_back([target, thread] {
            for (WPARAM i = 0; i < kPerThread; ++i)
                PostWindowMessage(target, kUserMessage, thread * kPerThread + i, 0);
        });
    }
    const bool arrived = testsupport::RunUntil([&] { return log_.size() == 2 * kPerThread; });
    for (std::thread& poster : posters)
        poster.join();

    ASSERT_TRUE(arrived) << log_.size() << " of " << 2 * kPerThread;
    EXPECT_TRUE(allOnUiThread);
    std::vector<WPARAM> next = {0, kPerThread};
    for (const Delivered& delivered : log_) {
        const std::size_t thread = delivered.window == first_.Handle() ? 0 : 1;
        ASSERT_EQ(delivered.wParam, next[thread]) << "from thread " << thread;
        ++next[thread];
    }
}

TEST_F(MessageQueueTest, WhatAProcedurePostsComesAfterWhatWasQueuedBefore)
{
    first_.OnMessage = [&](Message& message) {
        if (message.WParam == 1) {
            second_.Post(kUserMessage, 3);
            first_.Post(kUserMessage, 4);
        }
    };
    first_.Post(kUserMessage, 1);
    second_.Post(kUserMessage, 2);

    ASSERT_TRUE(testsupport::RunUntil([&] { return log_.size() == 4; }));
    EXPECT_EQ(WParams(log_), (std::vector<WPARAM>{1, 2, 3, 4}));
}

TEST_F(MessageQueueTest, ProcessMessagesReturnsWhileAProcedureKeepsPostingToItself)
{
    // Unbounded, a loop that chased new posts would never return; the cap only ends the test.
    constexpr WPARAM kCap = 10000;
    first_.OnMessage = [&](Message& message) {
        if (message.WParam < kCap)
            first_.Post(kUserMessage, message.WParam + 1);
    };
    first_.Post(kUserMessage, 1);

    ProcessMessages();

    EXPECT_LT(log_.size(), 10u);
    first_.OnMessage = nullptr;
}

TEST_F(MessageQueueTest, NestedProcessMessagesDeliversTheRestOnceAndInOrder)
{
    std::size_t deliveredInside = 0;
    first_.OnMessage = [&](Message& message) {
        if (message.WParam == 1) {
            ProcessMessages();
            deliveredInside = log_.size();
        }
    };
    second_.OnMessage = [&](Message& message) {
        if (message.WParam == 2)
            first_.Post(kUserMessage, 4);
    };
    first_.Post(kUserMessage, 1);
    second_.Post(kUserMessage, 2);
    first_.Post(kUserMessage, 3);

    ProcessMessages();
    ASSERT_TRUE(testsupport::RunUntil([&] { return log_.size() >= 4; }));
    ProcessMessages();

    EXPECT_GE(deliveredInside, 3u) << "2 and 3 were waiting when message 1 pumped the queue";
    EXPECT_EQ(WParams(log_), (std::vector<WPARAM>{1, 2, 3, 4}));
}

// What hands the first queued message to its window.
struct FirstDelivery {
    const char* name;
    void (*deliver)();
};

// A modal dialog opened from a procedure runs an event loop of its own; what is queued behind
// the message being handled must reach its windows in that loop, whoever delivered the first.
class NestedEventLoopTest : public MessageQueueTest, public testing::WithParamInterface<FirstDelivery> {};

TEST_P(NestedEventLoopTest, DeliversWhatIsQueuedBehindTheMessageBeingHandled)
{
    bool nestedLoopSawTheRest = false;
    first_.OnMessage = [&](Message& message) {
        if (message.WParam == 1)
            nestedLoopSawTheRest = testsupport::RunUntil([&] { return log_.size() == 3; },
                                                         std::chrono::seconds(10));
    };
    first_.Post(kUserMessage, 1);
    second_.Post(kUserMessage, 2);
    first_.Post(kUserMessage, 3);

    GetParam().deliver();
    ASSERT_TRUE(testsupport::RunUntil([&] { return !log_.empty(); }));

    EXPECT_TRUE(nestedLoopSawTheRest);
    EXPECT_EQ(WParams(log_), (std::vector<WPARAM>{1, 2, 3}));
}

INSTANTIATE_TEST_SUITE_P(
    FirstDeliveredBy, NestedEventLoopTest,
    testing::Values(FirstDelivery{"ProcessMessages", [] { ProcessMessages(); }},
                    FirstDelivery{"TheEventLoop", [] { testsupport::RunFor(std::chrono::milliseconds(10)); }}),
    [](const testing::TestParamInfo<FirstDelivery>& info) { return std::string(info.param.name); });

TEST_F(MessageQueueTest, MessagesForADestroyedWindowAreDropped)
{
    first_.Post(kUserMessage, 1);
    second_.Post(kUserMessage, 2);
    const HWND gone = first_.Handle();
    first_.Destroy();
    PostWindowMessage(gone, kUserMessage, 3, 0); // posted after the window went
    std::thread([gone] { PostWindowMessage(gone, kUserMessage, 4, 0); }).join();
    RecordingWindow later(log_); // a new window never takes over the old handle's messages
    EXPECT_NE(later.Handle(), gone);

    ProcessMessages();

    const std::vector<Delivered> expected = {{second_.Handle(), kUserMessage, 2, 0}};
    EXPECT_EQ(log_, expected);
}

TEST_F(MessageQueueTest, AProcedureMayDestroyItsOwnWindow)
{
    // The procedure's captures are used after its window is gone: they must still be alive.
    std::vector<std::string> seen;
    HWND self = 0;
    self = AllocateHWnd([&seen, &self, name = std::string(100, 'w')](Message& message) {
        DeallocateHWnd(self);
        seen.push_back(name + std::to_string(message.WParam));
    });
    PostWindowMessage(self, kUserMessage, 1, 0);
    PostWindowMessage(self, kUserMessage, 2, 0);
    second_.Post(kUserMessage, 3);

    ProcessMessages();

    EXPECT_EQ(seen, std::vector<std::string>{std::string(100, 'w') + "1"});
    EXPECT_FALSE(IsWindow(self));
    EXPECT_EQ(WParams(log_), std::vector<WPARAM>{3});
}

TEST_F(MessageQueueTest, DiscardPostedDropsOnlyWhatThePredicatePicks)
{
    first_.Post(kUserMessage, 1);
    second_.Post(kUserMessage + 1, 2);
    second_.Post(kUserMessage, 3);
    first_.Post(kUserMessage + 1, 4);
    second_.Post(kUserMessage + 1, 5);

    std::vector<WPARAM> offered;
    const HWND second = second_.Handle();
    DiscardPosted([&](const PostedMessage& message) {
        offered.push_back(message.wParam);
        return message.window == second && message.message == kUserMessage + 1;
    });
    ProcessMessages();

    EXPECT_EQ(offered, (std::vector<WPARAM>{1, 2, 3, 4, 5}));
    EXPECT_EQ(WParams(log_), (std::vector<WPARAM>{1, 3, 4}));
}

TEST_F(MessageQueueTest, MessagesAreDueWhenOneIsPendingOrTheWindowSystemsTurnHasCome)
{
    ProcessMessages();
    // With nothing pending, most calls answer without even reading the clock: at most one in
    // sixteen may find the window system's turn come.
    int dueEarly = 0;
    for (int i = 0; i < 64; ++i)
        dueEarly += MessagesDue() ? 1 : 0;
    EXPECT_LE(dueEarly, 4) << "nothing pending and the window system just had its turn";

    EXPECT_TRUE(first_.Post(kUserMessage, 1, 0));
    EXPECT_TRUE(MessagesDue()) << "a pending message is seen at the first call";
    ProcessMessages();
    EXPECT_EQ(log_.size(), 1u);

    // The queue reads a coarse clock, whose steps may be as long as a jiffy (up to 10 ms), so
    // the turn is looked for over many such steps rather than after one fixed sleep.
    bool dueLater = false;
    for (int step = 0; step < 200 && !dueLater; ++step) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        for (int i = 0; i < 16; ++i)
            dueLater = dueLater || MessagesDue();
    }
    EXPECT_TRUE(dueLater) << "the window system's turn comes while nothing is pending";
}

} // namespace
} // namespace platform::messages
