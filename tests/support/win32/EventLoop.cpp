// The test programs' event loop on Windows: the message layer's own, woken by a timer of a
// hidden window so that the limit is seen while nothing else arrives.
#include "tests/support/EventLoop.h"

#include "platform/messages/HiddenWindow.h"
#include "platform/messages/MessageQueue.h"
#include "platform/messages/Timers.h"

namespace testsupport {

namespace msg = platform::messages;

bool RunUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit)
{
    const auto start = std::chrono::steady_clock::now();
    const msg::HWND ticker = msg::AllocateHWnd([](msg::Message&) {});
    msg::SetTimer(ticker, 1, 20);
    bool held = condition();
    while (!held && std::chrono::steady_clock::now() - start <= limit) {
        msg::WaitMessage();
        msg::ProcessMessages();
        held = condition();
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
