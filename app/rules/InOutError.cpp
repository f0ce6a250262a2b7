#include "app/rules/InOutError.h"

#include "platform/files/FileErrors.h"

namespace gorvane::rules {

std::string InOutErrorMessage(unsigned code)
{
    using namespace platform::files;
    switch (code) {
    case kFileNotFound: return "File not found";
    case kPathNotFound: return "Invalid filename";
    case kTooManyOpenFiles: return "Too many open files";
    case kAccessDenied: return "File access denied";
    case kReadBeyondEnd: return "Read beyond end of file";
    case kDiskFull: return "Disk full";
    case kInvalidNumericInput: return "Invalid numeric input";
    default: return "I/O error " + std::to_string(code);
    }
}

RuleFileError InOutError(unsigned code, const std::string& path)
{
    return RuleFileError(RuleFileError::Failure::InOut, InOutErrorMessage(code), path, code);
}

} // namespace gorvane::rules
