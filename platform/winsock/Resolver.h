#pragma once

#include "platform/winsock/Faults.h" // GORVANE_WINSOCK_API

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Turning a host name into IPv4 addresses. Runs on the look-up's own thread, so it touches
// nothing but its arguments.
namespace platform::winsock {

struct HostAnswer {
    int error = 0;                        // 0, or the library's number (11001 to 11004, ...)
    std::string name;                     // the official name
    std::vector<std::string> aliases;
    std::vector<std::uint32_t> addresses; // network byte order; never empty when error is 0
};

using Resolver = std::function<HostAnswer(const std::string& name)>;

// The system's resolver. The local host's own name is answered from the host's interfaces,
// with no look-up, as the interface promises that it always resolves.
HostAnswer ResolveHost(const std::string& name);

// A seam for tests: the answers that loopback cannot give (a server failure, a name without
// addresses, a look-up that is still running when it is cancelled). An empty function puts
// the system's resolver back. Returns the one replaced.
GORVANE_WINSOCK_API Resolver SetResolver(Resolver resolver);
Resolver CurrentResolver();

} // namespace platform::winsock
