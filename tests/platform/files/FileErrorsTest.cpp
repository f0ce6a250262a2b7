#include "platform/files/FileErrors.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace platform::files {
namespace {

TEST(FileErrorsTest, MapsErrnoToWindowsNumbers)
{
    const struct {
        int error;
        unsigned expected;
    } cases[] = {
        {0, kNoError},
        {ENOENT, kFileNotFound},
        {ENOTDIR, kPathNotFound},
        {ENAMETOOLONG, kPathNotFound},
        {ELOOP, kPathNotFound},
        {EMFILE, kTooManyOpenFiles},
        {ENFILE, kTooManyOpenFiles},
        {EACCES, kAccessDenied},
        {EPERM, kAccessDenied},
        {EROFS, kAccessDenied},
        {EISDIR, kAccessDenied},
        {ETXTBSY, kAccessDenied},
        {EWOULDBLOCK, kSharingViolation},
        {EBUSY, kSharingViolation},
        {ENOSPC, kDiskFull},
        {EDQUOT, kDiskFull},
        {EFBIG, kDiskFull},
        {EIO, kGeneralFailure},
        {EINVAL, kGeneralFailure},
        {EBADF, kGeneralFailure},
        {12345, kGeneralFailure},
    };
    for (const auto& row : cases)
        EXPECT_EQ(FileErrorFromErrno(row.error), row.expected) << "errno " << row.error;
}

} // namespace
} // namespace platform::files
