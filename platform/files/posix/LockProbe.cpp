#include "platform/files/LockProbe.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace platform::files {

bool LockedByAnother(const std::string& hostPath)
{
    int fd = ::open(hostPath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return false;
    // A lock of any kind that another holds conflicts with a write lock; asking takes nothing.
    // Record locks of the open-file kind also see this process's own classic locks.
    struct flock record {};
    record.l_type = F_WRLCK;
    record.l_whence = SEEK_SET;
    bool locked = ::fcntl(fd, F_OFD_GETLK, &record) == 0 && record.l_type != F_UNLCK;
    if (!locked) {
        // flock has no question of its own: a lock that can be had is let go at once.
        int result;
        do
            result = ::flock(fd, LOCK_EX | LOCK_NB);
        while (result != 0 && errno == EINTR);
        locked = result != 0 && errno == EWOULDBLOCK;
        if (result == 0)
            ::flock(fd, LOCK_UN);
    }
    ::close(fd);
    return locked;
}

bool ProcessRuns(long processId)
{
    if (processId <= 0 || static_cast<pid_t>(processId) != processId)
        return false;
    // Signal 0 only asks; a process of another user answers EPERM, and it runs all the same.
    return ::kill(static_cast<pid_t>(processId), 0) == 0 || errno == EPERM;
}

} // namespace platform::files
