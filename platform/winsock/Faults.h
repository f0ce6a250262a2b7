#pragma once

#include <functional>

// A seam for tests: makes a host call of the library fail with a chosen errno, for the
// outcomes that no loopback peer can produce (a network that cannot be reached, a host
// without a route, a full descriptor table).
namespace platform::winsock {

enum class HostCall { Socket, Connect, Send, Receive };

// Answers the errno that a call is to fail with, or 0 to make the call as usual.
using FaultFunction = std::function<int(HostCall)>;

#if defined(GORVANE_WINSOCK_BUILD)
#define GORVANE_WINSOCK_API __attribute__((visibility("default")))
#else
#define GORVANE_WINSOCK_API
#endif

// Replaces the fault function; an empty one makes every call real again. Returns the old one.
GORVANE_WINSOCK_API FaultFunction SetFaults(FaultFunction faults);

// Called by the host side before each call.
int TakeFault(HostCall call);

} // namespace platform::winsock
