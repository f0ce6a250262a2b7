#include "platform/files/HostFolder.h"

namespace platform::files {

std::string HostFolder(const std::string& hostPath)
{
    auto slash = hostPath.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : hostPath.substr(0, slash);
}

} // namespace platform::files
