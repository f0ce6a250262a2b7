#pragma once

#include "platform/messages/MessageTypes.h"

// Hidden windows: a handle that messages can be posted to, served by a window procedure on
// the user-interface thread. Handles are never reused within a run.
namespace platform::messages {

HWND AllocateHWnd(WindowProcedure procedure);
// Also stops the window's timers; messages still queued for it are dropped. A procedure may
// destroy its own window.
void DeallocateHWnd(HWND window);
bool IsWindow(HWND window);

// Calls the window procedure at once, on the calling (user-interface) thread, and returns
// its result; 0 for a window that does not exist.
LRESULT SendWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// The system's answer to a message that a procedure does not handle itself.
LRESULT DefaultWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

} // namespace platform::messages
