#pragma once

#include <string>

namespace platform::shell {

// The host path of the executable file `name` in the folders of PATH as it is at the time of
// the call, or "" when none holds one. `name` is UTF-8 and has no slash.
std::string FindProgram(const std::string& name);

} // namespace platform::shell
