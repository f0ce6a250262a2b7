// Hidden windows on Windows: message-only windows (parent HWND_MESSAGE) of one window class.
#include <windows.h>

#include "platform/messages/HiddenWindow.h"
#include "platform/messages/MessageQueue.h"
#include "platform/messages/win32/PostedMessages.h"

#include <memory>
#include <unordered_map>
#include <utility>

// Written outside the namespace, where HWND is the system's type.
static const ::HWND kMessageOnly = HWND_MESSAGE;

namespace platform::messages {
namespace {

constexpr const char* kClassName = "GorvaneHiddenWindow";

::HWND Native(HWND window) { return reinterpret_cast<::HWND>(window); }

// Windows live on the user-interface thread only; other threads only post.
std::unordered_map<HWND, std::shared_ptr<WindowProcedure>>& Procedures()
{
    static std::unordered_map<HWND, std::shared_ptr<WindowProcedure>> procedures;
    return procedures;
}

std::shared_ptr<WindowProcedure> Find(HWND window)
{
    const auto& procedures = Procedures();
    const auto found = procedures.find(window);
    return found == procedures.end() ? nullptr : found->second;
}

LRESULT Call(const std::shared_ptr<WindowProcedure>& procedure, UINT message, WPARAM wParam, LPARAM lParam)
{
    Message record{message, wParam, lParam, 0};
    (*procedure)(record);
    return record.Result;
}

LRESULT CALLBACK ClassProcedure(::HWND native, ::UINT message, ::WPARAM wParam, ::LPARAM lParam)
{
    // Held for the call, so that a procedure can destroy its own window. The messages that
    // the system sends while a window is made and destroyed find no procedure.
    const std::shared_ptr<WindowProcedure> procedure = Find(reinterpret_cast<HWND>(native));
    if (!procedure)
        return ::DefWindowProcA(native, message, wParam, lParam);
    return Call(procedure, message, wParam, lParam);
}

bool RegisterOnce()
{
    static const bool registered = [] {
        WNDCLASSEXA windowClass{};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = ClassProcedure;
        windowClass.hInstance = ::GetModuleHandleA(nullptr);
        windowClass.lpszClassName = kClassName;
        return ::RegisterClassExA(&windowClass) != 0;
    }();
    return registered;
}

} // namespace

namespace win32 {

// A timer's tick and a message posted under the timer's number alike go to the procedure
// itself: the system would take a tick's lParam for a function to call.
bool DeliverToOwnWindow(const MSG& message)
{
    const std::shared_ptr<WindowProcedure> procedure = Find(reinterpret_cast<HWND>(message.hwnd));
    if (!procedure)
        return false;
    Call(procedure, message.message, message.wParam, message.lParam);
    return true;
}

} // namespace win32

HWND AllocateHWnd(WindowProcedure procedure)
{
    if (!RegisterOnce())
        return 0;
    ::HWND native = ::CreateWindowExA(0, kClassName, "", 0, 0, 0, 0, 0, kMessageOnly, nullptr,
                                      ::GetModuleHandleA(nullptr), nullptr);
    if (native == nullptr)
        return 0;
    const HWND window = reinterpret_cast<HWND>(native);
    Procedures()[window] = std::make_shared<WindowProcedure>(std::move(procedure));
    return window;
}

void DeallocateHWnd(HWND window)
{
    if (Procedures().erase(window) == 0)
        return;
    // The system stops the window's timers and drops what is queued for it.
    ::DestroyWindow(Native(window));
}

bool IsWindow(HWND window)
{
    return Procedures().contains(window);
}

LRESULT SendWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    const std::shared_ptr<WindowProcedure> procedure = Find(window);
    return procedure ? Call(procedure, message, wParam, lParam) : 0;
}

LRESULT DefaultWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Without an answer of its own a window lets the session end, as on the other backends.
    if (message == kQueryEndSessionMessage)
        return 1;
    return window == 0 ? 0 : ::DefWindowProcA(Native(window), message, wParam, lParam);
}

} // namespace platform::messages
