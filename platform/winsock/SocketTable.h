#pragma once

#include <cstdint>
#include <memory>

// The library's open sockets by handle. A handle is never given out twice in a run, so a
// closed one is always "not a socket".
namespace platform::winsock {

class StreamSocket;

std::uintptr_t AddSocket(int descriptor); // the new handle
StreamSocket* FindSocket(std::uintptr_t handle);
// Removes the handle at once; bytes still gathered for the system are written after.
bool CloseSocket(std::uintptr_t handle);
// Closes every socket, unwritten bytes and all, and drops the messages they had queued.
void CloseAllSockets();

// A socket with gathered bytes, to be written out before the thread waits.
void QueueForFlush(StreamSocket* socket);

} // namespace platform::winsock
