// The thread's message queue on Windows: the system's own, which the sockets library posts
// to as well. A GetMessage-style loop in ProcessMessages and WaitMessage; waiting is
// MsgWaitForMultipleObjectsEx, after the wait hooks have run.
#include <windows.h>

#include "platform/messages/MessageQueue.h"
#include "platform/messages/win32/PostedMessages.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace platform::messages {
namespace {

struct WaitHook {
    int id;
    std::shared_ptr<std::function<void()>> hook;
};

struct WaitHooks {
    int next = 1;
    std::vector<WaitHook> hooks;
};

WaitHooks& Hooks()
{
    static WaitHooks hooks;
    return hooks;
}

void RunWaitHooks()
{
    // A copy, so that a hook may add or remove hooks; one removed meanwhile does not run.
    const std::vector<WaitHook> walk = Hooks().hooks;
    for (const WaitHook& entry : walk) {
        const auto& live = Hooks().hooks;
        const bool stillThere = std::any_of(live.begin(), live.end(), [&](const WaitHook& hook) {
            return hook.id == entry.id;
        });
        if (stillThere)
            (*entry.hook)();
    }
}

bool Pending()
{
    MSG message;
    return ::PeekMessageA(&message, nullptr, 0, 0, PM_NOREMOVE) != 0;
}

void Dispatch(const MSG& message)
{
    // A quit request is for the loop that runs the program; it stays queued for it.
    ::TranslateMessage(&message);
    ::DispatchMessageA(&message);
}

} // namespace

namespace win32 {

void Sift(const std::function<bool(const PostedMessage&)>& picks, bool withTimerTicks)
{
    std::vector<MSG> kept;
    const auto take = [&](::UINT first, ::UINT last) {
        MSG message;
        while (::PeekMessageA(&message, nullptr, first, last, PM_REMOVE | PM_NOYIELD) != 0) {
            const PostedMessage posted{reinterpret_cast<HWND>(message.hwnd), message.message, message.wParam,
                                       message.lParam};
            if (!picks(posted))
                kept.push_back(message);
        }
    };
    take(0, kTimerMessage - 1);
    if (withTimerTicks)
        take(kTimerMessage, kTimerMessage);
    take(kTimerMessage + 1, 0xFFFFFFFF);
    for (const MSG& message : kept) {
        if (message.hwnd != nullptr)
            ::PostMessageA(message.hwnd, message.message, message.wParam, message.lParam);
        else
            ::PostThreadMessageA(::GetCurrentThreadId(), message.message, message.wParam, message.lParam);
    }
}

} // namespace win32

bool PostWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (window == 0)
        return false;
    return ::PostMessageA(reinterpret_cast<::HWND>(window), message, wParam, lParam) != 0;
}

void ProcessMessages()
{
    MSG message;
    while (::PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE) != 0) {
        if (message.message == WM_QUIT) {
            ::PostQuitMessage(static_cast<int>(message.wParam));
            return;
        }
        Dispatch(message);
    }
}

bool MessagesDue()
{
    return Pending();
}

void WaitMessage()
{
    if (!Pending()) {
        RunWaitHooks();
        if (!Pending())
            ::MsgWaitForMultipleObjectsEx(0, nullptr, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    }
    ProcessMessages();
}

namespace {

// The code that QuitMessageLoop gave, while the loop has not yet returned.
std::optional<int>& QuitCode()
{
    static std::optional<int> code;
    return code;
}

} // namespace

int RunMessageLoop()
{
    QuitCode().reset();
    while (!QuitCode())
        WaitMessage();
    // The system's quit message only woke the loop; it is not left for another one.
    MSG quit;
    while (::PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE) != 0) {
    }
    const int code = *QuitCode();
    QuitCode().reset();
    return code;
}

void QuitMessageLoop(int exitCode)
{
    if (QuitCode())
        return;
    QuitCode() = exitCode;
    ::PostQuitMessage(exitCode);
}

void DiscardPosted(const std::function<bool(const PostedMessage&)>& predicate)
{
    win32::Sift(predicate, true);
}

int AddWaitHook(std::function<void()> hook)
{
    WaitHooks& hooks = Hooks();
    const int id = hooks.next++;
    hooks.hooks.push_back({id, std::make_shared<std::function<void()>>(std::move(hook))});
    return id;
}

void RemoveWaitHook(int id)
{
    auto& hooks = Hooks().hooks;
    std::erase_if(hooks, [id](const WaitHook& hook) { return hook.id == id; });
}

} // namespace platform::messages
