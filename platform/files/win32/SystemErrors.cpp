/*
 * Translates Windows error numbers in two ways: one keeps most numbers and merges a few into the
 * file layer's codes, the other folds them into a small set of errno values and loses detail.
 */
#include "platform/files/win32/SystemErrors.h"

#include "platform/files/FileErrors.h"

#include <cerrno>

namespace platform::files::win32 {

unsigned FileErrorFromSystem(DWORD error)
{
    switch (error) {
    case ERROR_SUCCESS:
        return kNoError;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return kDiskFull;
    case ERROR_HANDLE_EOF:
        return kReadBeyondEnd;
    case ERROR_LOCK_VIOLATION:
        return kSharingViolation;
    // A number without a case passes through unchanged, so callers can meet system codes too.
    default:
        return error;
    }
}

int ErrnoFromSystem(DWORD error)
{
    switch (error) {
    case ERROR_SUCCESS:
        return 0;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
        return ENOENT;
    case ERROR_TOO_MANY_OPEN_FILES:
        return EMFILE;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
        return EACCES;
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        return EBUSY;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
        return ENOSPC;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
        return EEXIST;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
        return ENOMEM;
    // An unlisted failure must not become 0, which WriteAtomically takes for success.
    default:
        return EIO;
    }
}

} // namespace platform::files::win32
