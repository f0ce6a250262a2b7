#pragma once

#include "platform/files/SystemHandle.h"

#include <chrono>
#include <string>

namespace platform::files {

// An exclusive flock lock on a folder, held while the object lives. Writers that replace a file
// of the folder whole take it first, so that two of them never read the same old content and
// each write back only their own change. The folder itself is locked, so nothing is left in it.
class FolderLock {
public:
    // Tries without blocking, again and again, until `timeout` has passed.
    FolderLock(const std::string& hostFolder, std::chrono::milliseconds timeout);
    ~FolderLock();
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    bool Held() const { return handle_.IsOpen(); }
    // The errno of the failure when the lock is not held; EWOULDBLOCK when another holds it.
    int Error() const { return error_; }

private:
    SystemHandle handle_;
    int error_ = 0;
};

} // namespace platform::files
