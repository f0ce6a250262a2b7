#pragma once

#include <string>

namespace platform::files {

// The folder of a host path: everything before its last slash ("/" for a file in the root,
// "." for a bare name).
std::string HostFolder(const std::string& hostPath);

// True when the host path, taken as exactly its bytes, names an existing folder (links followed).
bool IsHostFolder(const std::string& hostPath);

} // namespace platform::files
