#pragma once

namespace winsocktest {

// True when loopback is the only network interface, as inside the private network namespace
// that the socket tests run in; a look-up of a name that does not exist is made only there.
bool OnlyLoopbackIsPresent();

} // namespace winsocktest
