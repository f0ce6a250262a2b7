#pragma once

#include "platform/messages/MessageTypes.h"

// Window timers: kTimerMessage (wParam = the timer's identifier) at an interval. At most one tick
// of a timer waits in the queue at a time, and a killed timer's waiting tick is dropped.
namespace platform::messages {

// Starts or restarts the timer `id` of the window. Returns id, or 0 when the window does
// not exist or id is 0.
std::uintptr_t SetTimer(HWND window, std::uintptr_t id, UINT milliseconds);
bool KillTimer(HWND window, std::uintptr_t id);

} // namespace platform::messages
