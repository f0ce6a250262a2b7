#pragma once

#include "platform/messages/MessageTypes.h"

#include <cstdint>

// Asynchronous host-name look-ups. Each runs the resolver on a thread of its own; its answer
// is written into the caller's buffer on the user-interface thread, just before the caller's
// message is posted, so a cancelled look-up never touches the buffer.
namespace platform::winsock {

// The request's handle, or 0 with the error in `error`.
std::uintptr_t StartHostLookup(platform::messages::HWND window, platform::messages::UINT message,
                               const char* name, char* buffer, int size, int& error);
// 0 when the look-up was cancelled; otherwise the library's error number.
int CancelHostLookup(std::uintptr_t handle);
void CancelAllHostLookups();

} // namespace platform::winsock
