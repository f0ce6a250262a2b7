#include "platform/files/FileErrors.h"

#include <cerrno>

namespace platform::files {

unsigned FileErrorFromErrno(int error)
{
    switch (error) {
    case 0:
        return kNoError;
    case ENOENT:
        return kFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
        return kPathNotFound;
    case EMFILE:
    case ENFILE:
        return kTooManyOpenFiles;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
        return kAccessDenied;
    // A lock that another open file holds; on Linux EAGAIN is the same number.
    case EWOULDBLOCK:
    case EBUSY:
        return kSharingViolation;
    case ENOSPC:
#ifdef EDQUOT // a quota that the C++ library does not name
    case EDQUOT:
#endif
    case EFBIG:
        return kDiskFull;
    default:
        return kGeneralFailure;
    }
}

} // namespace platform::files
