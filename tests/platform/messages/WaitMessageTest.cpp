#include "platform/messages/HiddenWindow.h"
#include "platform/messages/MessageQueue.h"
#include "platform/messages/Timers.h"

#include "tests/platform/messages/RecordingWindow.h"
#include "tests/support/EventLoop.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <thread>
#include <vector>

namespace platform::messages {
namespace {

using messagestest::Delivered;
using messagestest::RecordingWindow;

// Wakes a loop that would otherwise sleep for good, so a broken wait fails instead of hanging.
class Watchdog {
public:
    Watchdog() : window_(AllocateHWnd([this](Message& message) { fired_ = fired_ || message.Msg == kTimerMessage; }))
    {
        SetTimer(window_, 1, 20'000);
    }
    ~Watchdog() { DeallocateHWnd(window_); }
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;
    bool Fired() const { return fired_; }

private:
    bool fired_ = false;
    HWND window_;
};

// Removes the hook when the test ends, also when an assertion ends it early.
class ScopedWaitHook {
public:
    explicit ScopedWaitHook(std::function<void()> hook) : id_(AddWaitHook(std::move(hook))) {}
    ~ScopedWaitHook() { RemoveWaitHook(id_); }
    ScopedWaitHook(const ScopedWaitHook&) = delete;
    ScopedWaitHook& operator=(const ScopedWaitHook&) = delete;
    int Id() const { return id_; }

private:
    int id_;
};

class WaitMessageTest : public testing::Test {
protected:
    std::vector<Delivered> log_;
    RecordingWindow window_{log_};
};

TEST_F(WaitMessageTest, ReturnsAtOnceWhenAMessageIsPending)
{
    window_.Post(kUserMessage, 1);
    Watchdog watchdog;
    WaitMessage();
    EXPECT_FALSE(watchdog.Fired());

    // The same holds inside a procedure that waits for the next message in a loop of its own.
    bool returnedInside = false;
    window_.OnMessage = [&](Message& message) {
        if (message.WParam == 2) {
            WaitMessage();
            returnedInside = !watchdog.Fired();
        }
    };
    window_.Post(kUserMessage, 2);
    window_.Post(kUserMessage, 3);
    ProcessMessages();
    ProcessMessages();

    EXPECT_TRUE(returnedInside);
    EXPECT_EQ(log_.size(), 3u) << "waiting neither loses nor repeats a message";
}

TEST_F(WaitMessageTest, WakesForAMessagePostedByAnotherThreadWhileItSleeps)
{
    std::promise<void> aboutToSleep;
    bool told = false;
    ScopedWaitHook hook([&] {
        if (!told) {
            told = true;
            aboutToSleep.set_value();
        }
    });
    std::thread poster([&window = window_, asleep = aboutToSleep.get_future()] {
        asleep.wait();
        PostWindowMessage(window.Handle(), kUserMessage, 42, 0);
    });

    Watchdog watchdog;
    WaitMessage();
    poster.join();
    ProcessMessages();

    EXPECT_FALSE(watchdog.Fired()) << "the post did not wake the wait";
    EXPECT_EQ(log_, (std::vector<Delivered>{{window_.Handle(), kUserMessage, 42, 0}}));
}

TEST_F(WaitMessageTest, WaitHooksRunBeforeItSleeps)
{
    // The hook's post is the only thing that can end the wait.
    int runs = 0;
    ScopedWaitHook hook([&] {
        if (runs++ == 0)
            window_.Post(kUserMessage, 1);
    });
    Watchdog watchdog;
    WaitMessage();
    ProcessMessages();

    EXPECT_FALSE(watchdog.Fired());
    EXPECT_GE(runs, 1);
    EXPECT_EQ(log_.size(), 1u);
}

TEST_F(WaitMessageTest, WaitHooksRunWhenTheEventLoopIsAboutToBlock)
{
    int runs = 0;
    ScopedWaitHook hook([&] { ++runs; });
    EXPECT_TRUE(testsupport::RunUntil([&] { return runs >= 2; }));
}

TEST_F(WaitMessageTest, ARemovedHookNoLongerRuns)
{
    int removedRuns = 0;
    int keptRuns = 0;
    const int removed = AddWaitHook([&] { ++removedRuns; });
    ScopedWaitHook kept([&] {
        if (keptRuns++ == 0)
            window_.Post(kUserMessage, 1);
    });
    RemoveWaitHook(removed);

    Watchdog watchdog;
    WaitMessage();
    ASSERT_TRUE(testsupport::RunUntil([&] { return keptRuns >= 3; }));

    EXPECT_FALSE(watchdog.Fired());
    EXPECT_EQ(removedRuns, 0);
}

TEST_F(WaitMessageTest, AHookRemovedByAnEarlierHookDoesNotRunAgain)
{
    // The later hook's owner goes with the removal, as a socket's state does when it closes.
    auto owner = std::make_unique<int>(0);
    bool ranAfterRemoval = false;
    int laterId = 0;
    int earlierRuns = 0;
    ScopedWaitHook earlier([&] {
        ++earlierRuns;
        if (owner) {
            RemoveWaitHook(laterId);
            owner.reset();
        }
    });
    ScopedWaitHook later([&] {
        if (owner)
            ++*owner;
        else
            ranAfterRemoval = true;
    });
    laterId = later.Id();

    ASSERT_TRUE(testsupport::RunUntil([&] { return earlierRuns >= 2; }));
    EXPECT_FALSE(ranAfterRemoval);
}

TEST_F(WaitMessageTest, AHookMayRemoveItself)
{
    int runs = 0;
    int id = 0;
    id = AddWaitHook([&] {
        ++runs;
        RemoveWaitHook(id);
    });
    int otherRuns = 0;
    ScopedWaitHook other([&] { ++otherRuns; });

    ASSERT_TRUE(testsupport::RunUntil([&] { return otherRuns >= 3; }));
    EXPECT_EQ(runs, 1);
}

} // namespace
} // namespace platform::messages
