/*
 * Holds an flock lock on a folder's own descriptor for as long as a FolderLock object lives. The
 * constructor opens the folder and waits through LockExclusively; on failure it keeps the errno
 * and no handle.
 */
#include "platform/files/FolderLock.h"

#include "platform/files/LockWait.h"
#include "platform/files/posix/Descriptor.h"
#include "platform/files/posix/LockExclusively.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace platform::files {

int LockExclusively(int fd, std::chrono::milliseconds timeout)
{
    int error = 0;
    RetryWhileLocked(timeout, [&] {
        int result;
        do
            result = ::flock(fd, LOCK_EX | LOCK_NB);
        while (result != 0 && errno == EINTR);
        error = result == 0 ? 0 : errno;
        // True ends the retries: on success, and on any failure but a lock held elsewhere, the one
        // case worth waiting out.
        return error != EWOULDBLOCK;
    });
    return error;
}

FolderLock::FolderLock(const std::string& hostFolder, std::chrono::milliseconds timeout)
{
    int fd = ::open(hostFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        error_ = errno;
        return;
    }
    error_ = LockExclusively(fd, timeout);
    if (error_ == 0)
        handle_ = HandleOf(fd);
    else
        ::close(fd);
}

FolderLock::~FolderLock()
{
    if (handle_.IsOpen())
        ::close(DescriptorOf(handle_));
}

} // namespace platform::files
