#include "app/rules/FileInUse.h"

namespace gorvane::rules {

FileInUse::FileInUse(const std::string& path)
    : platform::Error("The file " + path + " is in use by another program. Try again when it is closed"), path_(path)
{
}

} // namespace gorvane::rules
