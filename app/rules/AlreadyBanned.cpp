#include "app/rules/AlreadyBanned.h"

namespace gorvane::rules {

AlreadyBanned::AlreadyBanned(const std::string& address, const std::string& path)
    : platform::Error(address + " is banned already: " + path + " holds a rule for it, so no rule was written"),
      address_(address), path_(path)
{
}

} // namespace gorvane::rules
