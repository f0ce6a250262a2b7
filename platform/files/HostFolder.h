#pragma once

#include <string>

namespace platform::files {

// The folder of a host path: everything before its last slash ("/" for a file in the root,
// "." for a bare name).
std::string HostFolder(const std::string& hostPath);

} // namespace platform::files
