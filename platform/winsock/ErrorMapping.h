#pragma once

// The host's errno values as the sockets library's error numbers.
namespace platform::winsock {

int WinsockError(int hostErrno);

} // namespace platform::winsock
