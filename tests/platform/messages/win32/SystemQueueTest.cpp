// The message layer on the system's own queue: what the sockets library posts from its
// threads, timers, discarding and waiting, as the other backends have them.
#include <windows.h>

#include "platform/messages/HiddenWindow.h"
#include "platform/messages/MessageQueue.h"
#include "platform/messages/Timers.h"
#include "tests/platform/messages/RecordingWindow.h"
#include "tests/support/EventLoop.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

namespace platform::messages {
namespace {

using namespace std::chrono_literals;
using messagestest::Delivered;
using messagestest::RecordingWindow;

// Posts made directly through the system and posts made through the message layer have to share
// one queue, or message 4 could overtake the first three.
TEST(SystemQueueTest, WhatAnotherThreadPostsThroughTheSystemArrivesInOrder)
{
    std::vector<Delivered> log;
    RecordingWindow window(log);
    const HWND handle = window.Handle();
    std::thread poster([handle] {
        for (WPARAM i = 1; i <= 3; ++i)
            ::PostMessageA(reinterpret_cast<::HWND>(handle), kUserMessage + 1, i, 0x00200010);
        PostWindowMessage(handle, kUserMessage + 2, 4, 0);
    });
    // All four messages are queued before the loop handles any, so the order in the log is the
    // order of the queue and not of thread timing.
    poster.join();
    ASSERT_TRUE(testsupport::RunUntil([&] { return log.size() == 4; }));
    EXPECT_EQ(log, (std::vector<Delivered>{{handle, kUserMessage + 1, 1, 0x00200010},
                                           {handle, kUserMessage + 1, 2, 0x00200010},
                                           {handle, kUserMessage + 1, 3, 0x00200010},
                                           {handle, kUserMessage + 2, 4, 0}}));
}

TEST(SystemQueueTest, TimersTickWithTheirIdAndAKilledTimersDueTickIsDropped)
{
    std::vector<Delivered> log;
    RecordingWindow window(log);
    EXPECT_EQ(SetTimer(window.Handle(), 0, 10), 0u) << "0 names no timer";
    EXPECT_EQ(SetTimer(0, 5, 10), 0u) << "no window";
    ASSERT_EQ(SetTimer(window.Handle(), 5, 10), 5u);
    ASSERT_TRUE(testsupport::RunUntil([&] { return log.size() >= 2; }));
    for (const Delivered& tick : log)
        EXPECT_EQ(tick, (Delivered{window.Handle(), kTimerMessage, 5, 0}));

    // Emptied so that whatever is logged from here on counts against KillTimer.
    log.clear();
    // Six intervals pass without the queue being looked at.
    std::this_thread::sleep_for(60ms); // a tick is due now
    EXPECT_TRUE(KillTimer(window.Handle(), 5));
    EXPECT_FALSE(KillTimer(window.Handle(), 5)) << "already killed";
    // Eight more intervals: neither the tick that was due nor a new one may arrive.
    testsupport::RunFor(80ms);
    EXPECT_TRUE(log.empty());
}

TEST(SystemQueueTest, DiscardPostedDropsWhatItPicksAndKeepsTheRestInOrder)
{
    std::vector<Delivered> log;
    RecordingWindow first(log);
    RecordingWindow second(log);
    first.Post(kUserMessage, 1);
    second.Post(kUserMessage, 2);
    first.Post(kUserMessage + 1, 3);
    second.Post(kUserMessage, 4);
    // Of the four messages, 2 and 4 match both conditions. Message 3 has another number and
    // another window and stays, as does message 1.
    DiscardPosted([&](const PostedMessage& posted) {
        return posted.window == second.Handle() && posted.message == kUserMessage;
    });
    // Posted after the discard to show that it joins behind the kept ones, giving 1, 3, 5.
    first.Post(kUserMessage, 5);
    ProcessMessages();
    EXPECT_EQ(log, (std::vector<Delivered>{{first.Handle(), kUserMessage, 1, 0},
                                           {first.Handle(), kUserMessage + 1, 3, 0},
                                           {first.Handle(), kUserMessage, 5, 0}}));
}

TEST(SystemQueueTest, WaitMessageRunsTheWaitHooksThenSleepsUntilAnotherThreadPosts)
{
    std::vector<Delivered> log;
    RecordingWindow window(log);
    // Empties the queue, as a message left over would let the wait below return without sleeping
    // or running the hook.
    ProcessMessages();
    int hookRuns = 0;
    const int hook = AddWaitHook([&] { ++hookRuns; });
    const HWND handle = window.Handle();
    std::thread poster([handle] {
        // Gives the main thread time to fall asleep first. A post that came before the wait would
        // be found pending, and the hook count would stay 0.
        std::this_thread::sleep_for(50ms);
        ::PostMessageA(reinterpret_cast<::HWND>(handle), kUserMessage, 9, 0);
    });
    WaitMessage();
    poster.join();
    EXPECT_EQ(hookRuns, 1);
    EXPECT_TRUE(log.empty()) << "what woke the wait is left for ProcessMessages";
    EXPECT_TRUE(MessagesDue());
    // Message 9 is still queued, so this call returns without a new round of hooks and the count
    // stays at 1.
    WaitMessage();
    EXPECT_EQ(hookRuns, 1) << "a pending message needs no wait";
    ProcessMessages();
    EXPECT_EQ(log, (std::vector<Delivered>{{handle, kUserMessage, 9, 0}}));
    // The hook refers to a local variable, so it must be gone before the test returns.
    RemoveWaitHook(hook);
}

TEST(SystemQueueTest, MessagesOfADestroyedWindowAreDropped)
{
    std::vector<Delivered> log;
    // Held by pointer so that the window can be destroyed in mid-test while the log lives on.
    auto window = std::make_unique<RecordingWindow>(log);
    const HWND handle = window->Handle();
    window->Post(kUserMessage, 1);
    // Message 1 is still queued at this point; the empty log at the end shows that it was not
    // delivered.
    window.reset();
    // The stale handle and the handle 0 are both refused at the post itself, rather than queued
    // and dropped later.
    EXPECT_FALSE(PostWindowMessage(handle, kUserMessage, 2, 0));
    EXPECT_FALSE(PostWindowMessage(0, kUserMessage, 3, 0));
    ProcessMessages();
    EXPECT_TRUE(log.empty());
}

} // namespace
} // namespace platform::messages
