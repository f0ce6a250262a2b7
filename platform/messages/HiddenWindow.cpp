#include "platform/messages/HiddenWindow.h"

#include "platform/messages/Delivery.h"

#include <memory>
#include <unordered_map>
#include <utility>

namespace platform::messages {
namespace {

struct Window {
    WindowProcedure procedure;
};

// Windows live on the user-interface thread only; other threads only post.
struct WindowTable {
    HWND next = 0x10000;
    std::unordered_map<HWND, std::shared_ptr<Window>> windows;
};

WindowTable& Table()
{
    static WindowTable table;
    return table;
}

std::shared_ptr<Window> Find(HWND window)
{
    const auto& windows = Table().windows;
    const auto found = windows.find(window);
    return found == windows.end() ? nullptr : found->second;
}

LRESULT Call(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Held for the call, so that a procedure can destroy its own window.
    const std::shared_ptr<Window> target = Find(window);
    if (!target)
        return 0;
    Message record{message, wParam, lParam, 0};
    target->procedure(record);
    return record.Result;
}

} // namespace

namespace delivery {

void Deliver(const PostedMessage& message)
{
    Call(message.window, message.message, message.wParam, message.lParam);
}

} // namespace delivery

HWND AllocateHWnd(WindowProcedure procedure)
{
    WindowTable& table = Table();
    const HWND window = table.next;
    table.next += 4;
    table.windows.emplace(window, std::make_shared<Window>(Window{std::move(procedure)}));
    return window;
}

void DeallocateHWnd(HWND window)
{
    if (Table().windows.erase(window) == 0)
        return;
    delivery::ForgetTimersOf(window);
    DiscardPosted([window](const PostedMessage& message) { return message.window == window; });
}

bool IsWindow(HWND window)
{
    return Table().windows.contains(window);
}

LRESULT SendWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return Call(window, message, wParam, lParam);
}

LRESULT DefaultWindowProcedure(HWND, UINT message, WPARAM, LPARAM)
{
    // Without an answer of its own a window lets the session end.
    return message == kQueryEndSessionMessage ? 1 : 0;
}

} // namespace platform::messages
