#pragma once

#include "platform/files/SystemHandle.h"

#include <chrono>
#include <string>

namespace platform::registry {

// An exclusive advisory lock on a lock file, held while the object lives. Every instance of the
// program that changes the store takes it, so their read-change-write steps never interleave.
class FileLock {
public:
    // Creates the lock file when missing (mode 0600) and tries to lock it without blocking,
    // again and again until `timeout` has passed.
    FileLock(const std::string& path, std::chrono::milliseconds timeout);
    ~FileLock();
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    bool Held() const { return handle_.IsOpen(); }
    // The errno of the failure when the lock is not held; EWOULDBLOCK when another held it.
    int Error() const { return error_; }

private:
    files::SystemHandle handle_;
    int error_ = 0;
};

} // namespace platform::registry
