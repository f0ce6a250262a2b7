#include "tests/support/EventLoop.h"

#include "platform/messages/HiddenWindow.h"
#include "platform/messages/MessageQueue.h"
#include "platform/messages/Timers.h"

#include <QCoreApplication>

namespace testsupport {

namespace msg = platform::messages;

bool RunUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit)
{
    const auto start = std::chrono::steady_clock::now();
    // Wakes the loop now and then, so the limit is seen.
    const msg::HWND ticker = msg::AllocateHWnd([](msg::Message&) {});
    msg::SetTimer(ticker, 1, 20);
    bool held = true;
    while (!condition()) {
        if (std::chrono::steady_clock::now() - start > limit) {
            held = false;
            break;
        }
        msg::WaitMessage();
        msg::ProcessMessages();
        // What only Qt serves (a child process's signals, a widget's events) is let in too
        // where the message layer runs its plain loop.
        QCoreApplication::processEvents();
    }
    msg::DeallocateHWnd(ticker);
    return held;
}

void RunFor(std::chrono::milliseconds duration)
{
    const auto start = std::chrono::steady_clock::now();
    RunUntil([&] { return std::chrono::steady_clock::now() - start >= duration; }, duration * 2);
}

} // namespace testsupport
