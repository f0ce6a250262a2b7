// The thread's message queue on Windows: the system's own, which the sockets library posts to
// as well. ProcessMessages delivers what is waiting when it is called, in order; WaitMessage
// runs the wait hooks and sleeps in MsgWaitForMultipleObjectsEx until something arrives,
// leaving it for ProcessMessages; RunMessageLoop does both until QuitMessageLoop.
#include "platform/messages/MessageQueue.h"

#include "platform/messages/win32/PostedMessages.h"
#include "platform/system/Clock.h"

#include <algorithm>
#include <deque>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace platform::messages {
namespace {

// How often a loop that runs per line lets the window system have its turn.
constexpr std::int64_t kWindowSystemInterval = 5; // milliseconds
constexpr unsigned kCallsPerClockRead = 16;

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

// What ProcessMessages has taken from the system's queue and not yet delivered; messages
// posted while it delivers wait in the system's queue for the next call.
std::deque<MSG>& Batch()
{
    static std::deque<MSG> batch;
    return batch;
}

std::int64_t& LastWindowSystemPump()
{
    static std::int64_t last = 0;
    return last;
}

// The code that QuitMessageLoop gave, while the loop has not yet returned.
std::optional<int>& QuitCode()
{
    static std::optional<int> code;
    return code;
}

void RunWaitHooks()
{
    // A copy, so that a hook may add or remove hooks; one removed meanwhile does not run.
    const std::vector<WaitHook> walk = Hooks().hooks;
    for (const WaitHook& entry : walk) {
        const auto& live = Hooks().hooks;
        const bool stillThere =
            std::any_of(live.begin(), live.end(), [&](const WaitHook& hook) { return hook.id == entry.id; });
        if (stillThere)
            (*entry.hook)();
    }
}

bool Pending()
{
    return !Batch().empty() || HIWORD(::GetQueueStatus(QS_ALLINPUT)) != 0;
}

PostedMessage Posted(const MSG& message)
{
    return {reinterpret_cast<HWND>(message.hwnd), message.message, message.wParam, message.lParam};
}

} // namespace

namespace win32 {

void Sift(const std::function<bool(const PostedMessage&)>& picks)
{
    std::erase_if(Batch(), [&](const MSG& message) { return picks(Posted(message)); });
    std::vector<MSG> kept;
    MSG message;
    while (::PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE | PM_NOYIELD) != 0) {
        if (message.message == WM_QUIT) {
            ::PostQuitMessage(static_cast<int>(message.wParam));
            break;
        }
        if (!picks(Posted(message)))
            kept.push_back(message);
    }
    for (const MSG& back : kept) {
        if (back.hwnd != nullptr)
            ::PostMessageA(back.hwnd, back.message, back.wParam, back.lParam);
        else
            ::PostThreadMessageA(::GetCurrentThreadId(), back.message, back.wParam, back.lParam);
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
        // A quit request is for the loop that runs the program; it stays for it.
        if (message.message == WM_QUIT) {
            ::PostQuitMessage(static_cast<int>(message.wParam));
            break;
        }
        Batch().push_back(message);
    }
    LastWindowSystemPump() = system::CoarseMonotonicMilliseconds();
    while (!Batch().empty()) {
        const MSG next = Batch().front();
        Batch().pop_front();
        if (!win32::DeliverToOwnWindow(next)) {
            ::TranslateMessage(&next);
            ::DispatchMessageA(&next);
        }
    }
}

bool MessagesDue()
{
    if (Pending())
        return true;
    static unsigned calls = 0;
    if (++calls % kCallsPerClockRead != 0)
        return false;
    return system::CoarseMonotonicMilliseconds() - LastWindowSystemPump() >= kWindowSystemInterval;
}

void WaitMessage()
{
    if (Pending())
        return;
    RunWaitHooks();
    if (Pending())
        return;
    // Input that was looked at but is still queued wakes the wait too.
    ::MsgWaitForMultipleObjectsEx(0, nullptr, INFINITE, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    LastWindowSystemPump() = system::CoarseMonotonicMilliseconds();
}

int RunMessageLoop()
{
    QuitCode().reset();
    while (!QuitCode()) {
        ProcessMessages();
        if (!QuitCode())
            WaitMessage();
    }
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
    win32::Sift(predicate);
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
    std::erase_if(Hooks().hooks, [id](const WaitHook& hook) { return hook.id == id; });
}

} // namespace platform::messages
