#include "platform/messages/MessageQueue.h"

#include "platform/messages/Timers.h"
#include "tests/platform/messages/RecordingWindow.h"
#include "tests/support/EventLoop.h"

#include <gtest/gtest.h>

#include <sys/eventfd.h>
#include <sys/resource.h>
#include <unistd.h>

#include <thread>
#include <vector>

namespace platform::messages {
namespace {

using messagestest::Delivered;
using messagestest::RecordingWindow;

// Run on its own as well (see CMakeLists.txt): in a fresh process the plain loop is made here,
// at a moment when the process has no descriptor left for its wake.
TEST(LoopWithoutWakeTest, OutOfDescriptorsTheLoopStillTakesPostsFromAnotherThreadAndTimers)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizers' checks open descriptors of their own, which this test takes away";
#endif
    rlimit limit{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
    const int lowestFree = ::dup(0);
    ASSERT_GE(lowestFree, 0);
    ::close(lowestFree);
    rlimit none = limit;
    none.rlim_cur = static_cast<rlim_t>(lowestFree);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &none), 0);
    const int wake = ::eventfd(0, EFD_CLOEXEC);
    // The first pump makes the loop.
    ProcessMessages();
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &limit), 0);
    EXPECT_LT(wake, 0) << "the process still had a descriptor to spare";

    std::vector<Delivered> log;
    RecordingWindow window(log);
    ASSERT_EQ(SetTimer(window.Handle(), 3, 20), 3u);
    std::thread poster([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        window.Post(kUserMessage, 8);
    });
    const bool both = testsupport::RunUntil([&] {
        bool posted = false;
        bool ticked = false;
        for (const Delivered& delivered : log) {
            posted = posted || delivered == Delivered{window.Handle(), kUserMessage, 8, 0};
            ticked = ticked || delivered.message == kTimerMessage;
        }
        return posted && ticked;
    });
    poster.join();
    KillTimer(window.Handle(), 3);
    EXPECT_TRUE(both);
}

} // namespace
} // namespace platform::messages
