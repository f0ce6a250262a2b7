#include "app/rules/FileInUse.h"

namespace gorvane::rules {

FileInUse::FileInUse(const std::string& path)
    : FileInUse(path, "The file " + path + " is in use by another program. Try again when it is closed")
{
}

FileInUse::FileInUse(const std::string& path, const std::string& message)
    : RuleFileError(Failure::InUse, message, path)
{
}

} // namespace gorvane::rules
