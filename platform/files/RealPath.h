#pragma once

#include <string>

namespace platform::files {

// The absolute host path of an existing file or folder with every symbolic link on the way
// followed and no ".", ".." or doubled slash left: where it really is. Empty when the path
// leads nowhere (a missing component, a circle of links); errno then says why.
std::string RealPath(const std::string& hostPath);

} // namespace platform::files
