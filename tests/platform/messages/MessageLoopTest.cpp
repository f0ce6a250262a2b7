/*
 * Runs the blocking message loop until a procedure calls QuitMessageLoop, and checks that
 * RunMessageLoop returns the code passed there. Each test also sets a 20 second timer that quits
 * with 99, so a missed wake shows up as a wrong code instead of a hang.
 */
#include "platform/messages/MessageQueue.h"

#include "platform/messages/Timers.h"
#include "tests/platform/messages/RecordingWindow.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace platform::messages {
namespace {

using messagestest::Delivered;
using messagestest::RecordingWindow;

TEST(MessageLoopTest, DeliversUntilAProcedureQuitsAndReturnsItsCode)
{
    std::vector<Delivered> log;
    RecordingWindow window(log);
    // A second timer that would end the loop with another code, should the first be missed.
    window.OnMessage = [&](Message& message) {
        // The 30 ms timer has id 1 and quits with 7, the other gives 99.
        if (message.Msg == kTimerMessage)
            QuitMessageLoop(message.WParam == 1 ? 7 : 99);
    };
    window.Post(kUserMessage, 5);
    ASSERT_EQ(SetTimer(window.Handle(), 1, 30), 1u);
    ASSERT_EQ(SetTimer(window.Handle(), 2, 20'000), 2u);

    EXPECT_EQ(RunMessageLoop(), 7);
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[0], (Delivered{window.Handle(), kUserMessage, 5, 0}));
    EXPECT_EQ(log[1], (Delivered{window.Handle(), kTimerMessage, 1, 0}));
    KillTimer(window.Handle(), 1);
    KillTimer(window.Handle(), 2);
}

TEST(MessageLoopTest, AMessageFromAnotherThreadWakesTheSleepingLoop)
{
    std::vector<Delivered> log;
    RecordingWindow window(log);
    RecordingWindow watchdog(log);
    watchdog.OnMessage = [](Message&) { QuitMessageLoop(99); };
    ASSERT_EQ(SetTimer(watchdog.Handle(), 1, 20'000), 1u);
    window.OnMessage = [](Message& message) { QuitMessageLoop(static_cast<int>(message.WParam)); };

    // The thread gets a copy of the handle and never touches the window object. Its 50 ms pause
    // gives the loop time to fall asleep, so that the post has to wake it.
    std::thread poster([handle = window.Handle()] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        PostWindowMessage(handle, kUserMessage, 3, 0);
    });
    const int code = RunMessageLoop();
    poster.join();

    EXPECT_EQ(code, 3) << "the post did not wake the loop";
}

} // namespace
} // namespace platform::messages
