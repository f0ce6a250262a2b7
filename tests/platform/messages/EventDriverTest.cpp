// Drivers exist where the portable queue runs on a loop of its host's; the Windows queue is the
// system's own and has none.
#include "platform/messages/EventDriver.h"

#include "platform/messages/MessageQueue.h"
#include "tests/platform/messages/RecordingWindow.h"

#include <gtest/gtest.h>

#include <vector>

namespace platform::messages {
namespace {

using messagestest::Delivered;
using messagestest::RecordingWindow;

// A driver that only counts the wakes it is asked for; it never runs the loop itself.
class CountingDriver : public EventDriver {
public:
    int wakes = 0;
    void Wake() override { ++wakes; }
    void Poll() override {}
    void Wait() override {}
    void TimersChanged() override {}
    void WatchesChanged() override {}
};

TEST(MessageLoopTest, ADriverThatEndsAfterAnotherTookItsPlaceLeavesThatOne)
{
    EventDriver* const before = InstalledEventDriver();
    CountingDriver first;
    CountingDriver second;
    InstallEventDriver(&first);
    InstallEventDriver(&second);
    UninstallEventDriver(&first);
    EXPECT_EQ(InstalledEventDriver(), &second);

    std::vector<Delivered> log;
    RecordingWindow window(log);
    window.Post(kUserMessage, 1);
    EXPECT_GT(second.wakes, 0) << "the driver in place was not asked to come round";
    EXPECT_EQ(first.wakes, 0);

    UninstallEventDriver(&second);
    EXPECT_EQ(InstalledEventDriver(), nullptr);
    InstallEventDriver(before);
    ProcessMessages();
    EXPECT_EQ(log.size(), 1u);
}

} // namespace
} // namespace platform::messages
