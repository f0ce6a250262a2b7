/*
 * Finds a path's folder from its text alone, and tests for a folder with stat, which follows
 * links.
 */
#include "platform/files/HostFolder.h"

#include <sys/stat.h>

namespace platform::files {

std::string HostFolder(const std::string& hostPath)
{
    auto slash = hostPath.rfind('/');
    if (slash == std::string::npos)
        return ".";
    // "/a" gives "/" here, where the cut alone would give an empty string.
    return slash == 0 ? "/" : hostPath.substr(0, slash);
}

bool IsHostFolder(const std::string& hostPath)
{
    struct stat status {};
    return ::stat(hostPath.c_str(), &status) == 0 && S_ISDIR(status.st_mode);
}

} // namespace platform::files
