#include "tests/platform/files/ForeignLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace filestest {

ForeignLock::ForeignLock(const std::string& hostPath, Kind kind)
    : fd_(::open(hostPath.c_str(), O_RDONLY | O_CLOEXEC))
{
    held_ = fd_ >= 0 && ::flock(fd_, (kind == Kind::Shared ? LOCK_SH : LOCK_EX) | LOCK_NB) == 0;
}

ForeignLock::~ForeignLock()
{
    if (fd_ >= 0)
        ::close(fd_);
}

bool CanLockExclusively(const std::string& hostPath)
{
    return ForeignLock(hostPath, ForeignLock::Kind::Exclusive).held();
}

} // namespace filestest
