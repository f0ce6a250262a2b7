// Window timers on Windows: the system's SetTimer and KillTimer. The system keeps at most one
// tick of a timer waiting; a killed timer's tick that is already due is taken out here.
#include <windows.h>

#include "platform/messages/Timers.h"

#include "platform/messages/HiddenWindow.h"
#include "platform/messages/win32/PostedMessages.h"

namespace platform::messages {

std::uintptr_t SetTimer(HWND window, std::uintptr_t id, UINT milliseconds)
{
    if (id == 0 || !IsWindow(window))
        return 0;
    return ::SetTimer(reinterpret_cast<::HWND>(window), id, milliseconds, nullptr) != 0 ? id : 0;
}

bool KillTimer(HWND window, std::uintptr_t id)
{
    if (!IsWindow(window))
        return false;
    const bool killed = ::KillTimer(reinterpret_cast<::HWND>(window), id) != 0;
    win32::Sift([&](const PostedMessage& posted) {
        return posted.window == window && posted.message == kTimerMessage && posted.wParam == id;
    });
    return killed;
}

} // namespace platform::messages
