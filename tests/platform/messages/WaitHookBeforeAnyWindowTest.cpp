#include "platform/messages/MessageQueue.h"

#include "tests/support/EventLoop.h"

#include <gtest/gtest.h>

namespace platform::messages {
namespace {

// Run on its own as well (see CMakeLists.txt): in a fresh process nothing else has touched
// the message layer yet, so only the hook itself can make the loop call it.
TEST(WaitHookBeforeAnyWindowTest, RunsWhenTheEventLoopIsAboutToBlock)
{
    int runs = 0;
    const int id = AddWaitHook([&] { ++runs; });
    EXPECT_TRUE(testsupport::RunUntil([&] { return runs >= 1; }, std::chrono::seconds(5)));
    RemoveWaitHook(id);
}

} // namespace
} // namespace platform::messages
