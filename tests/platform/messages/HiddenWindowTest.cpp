#include "platform/messages/HiddenWindow.h"

#include "platform/messages/MessageQueue.h"
#include "tests/platform/messages/RecordingWindow.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace platform::messages {
namespace {

using messagestest::Delivered;
using messagestest::RecordingWindow;

TEST(HiddenWindowTest, SendMessageReturnsWhatTheProcedureAnswers)
{
    const HWND window = AllocateHWnd([](Message& message) {
        if (message.Msg == kUserMessage)
            message.Result = message.LParam * 2 + static_cast<LPARAM>(message.WParam);
        else if (message.Msg == kQueryEndSessionMessage)
            message.Result = DefaultWindowProcedure(0, message.Msg, message.WParam, message.LParam);
    });
    const struct {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        LRESULT expected;
    } cases[] = {
        {kUserMessage, 1, 20, 41},
        {kUserMessage, 0, -5, -10},
        {kQueryEndSessionMessage, 0, 0, 1},
        {kUserMessage + 1, 7, 7, 0}, // unanswered
    };
    for (const auto& row : cases)
        EXPECT_EQ(SendWindowMessage(window, row.message, row.wParam, row.lParam), row.expected) << row.message;
    DeallocateHWnd(window);
    EXPECT_EQ(SendWindowMessage(window, kUserMessage, 1, 20), 0) << "a destroyed window answers nothing";
}

TEST(HiddenWindowTest, SendMessageRunsAtOnceAheadOfPostedMessages)
{
    std::vector<Delivered> log;
    RecordingWindow window(log);
    window.Post(kUserMessage, 1);

    SendWindowMessage(window.Handle(), kUserMessage, 2, 0);
    EXPECT_EQ(log, (std::vector<Delivered>{{window.Handle(), kUserMessage, 2, 0}}));

    ProcessMessages();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[1].wParam, 1u);
}

TEST(HiddenWindowTest, AWindowThatDestroysItselfStillAnswersTheMessageItHandles)
{
    HWND self = 0;
    self = AllocateHWnd([&self](Message& message) {
        DeallocateHWnd(self);
        message.Result = 7;
    });
    EXPECT_EQ(SendWindowMessage(self, kUserMessage, 0, 0), 7);
    EXPECT_FALSE(IsWindow(self));
}

TEST(HiddenWindowTest, DefWindowProcLetsTheSessionEndAndAnswersZeroOtherwise)
{
    const struct {
        UINT message;
        LRESULT expected;
    } cases[] = {
        {kQueryEndSessionMessage, 1}, {0, 0}, {kTimerMessage, 0}, {kUserMessage, 0}, {kUserMessage + 1, 0}, {0x0010, 0},
    };
    for (const auto& row : cases) {
        EXPECT_EQ(DefaultWindowProcedure(0, row.message, 0, 0), row.expected) << row.message;
        EXPECT_EQ(DefaultWindowProcedure(0x10000, row.message, 5, -5), row.expected) << row.message;
    }
}

TEST(HiddenWindowTest, HandlesAreNeverZeroAndNeverReused)
{
    EXPECT_FALSE(IsWindow(0));
    std::set<HWND> seen;
    for (int i = 0; i < 100; ++i) {
        const HWND window = AllocateHWnd([](Message&) {});
        EXPECT_NE(window, 0u);
        EXPECT_TRUE(IsWindow(window));
        EXPECT_TRUE(seen.insert(window).second) << "handle " << window << " came back";
        DeallocateHWnd(window);
        EXPECT_FALSE(IsWindow(window));
    }
    DeallocateHWnd(*seen.begin()); // a second destroy is harmless
}

} // namespace
} // namespace platform::messages
