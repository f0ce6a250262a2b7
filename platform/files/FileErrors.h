#pragma once

namespace platform::files {

// The Windows error numbers that the file layer reports, and the run-time library's own
// numbers for failures that have no system error.
enum FileError : unsigned {
    kNoError = 0,
    kFileNotFound = 2,
    kPathNotFound = 3,
    kTooManyOpenFiles = 4,
    kAccessDenied = 5,
    kInvalidHandle = 6,
    kGeneralFailure = 31,
    kSharingViolation = 32,
    kReadBeyondEnd = 100,
    kDiskFull = 101,
    kInvalidNumericInput = 106,
    kFileTooLarge = 223,
};

// The number for an errno value of the C library; 0 gives kNoError.
unsigned FileErrorFromErrno(int error);

} // namespace platform::files
