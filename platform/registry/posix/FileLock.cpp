#include "platform/registry/FileLock.h"

#include "platform/files/posix/Descriptor.h"
#include "platform/files/posix/LockExclusively.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace platform::registry {

FileLock::FileLock(const std::string& path, std::chrono::milliseconds timeout)
{
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        error_ = errno;
        return;
    }
    error_ = files::LockExclusively(fd, timeout);
    if (error_ == 0)
        handle_ = files::HandleOf(fd);
    else
        ::close(fd);
}

FileLock::~FileLock()
{
    // Closing the file releases the lock. The lock file itself stays: removing it would let
    // a second instance lock a new file while a third still holds the old one.
    if (handle_.IsOpen())
        ::close(files::DescriptorOf(handle_));
}

} // namespace platform::registry
