#pragma once

#include "platform/winsock/Api.h"

// Starting and stopping the library. Every WSAStartup needs its own WSACleanup; the last one
// closes every socket and cancels every look-up, posting nothing.
namespace platform::winsock {

int Startup(WORD version, WSADATA* data);
int Cleanup();
bool IsStarted();

} // namespace platform::winsock
