#include "platform/files/HostFolder.h"

#include "platform/ansi/win32/WideText.h"

#include <windows.h>

namespace platform::files {

std::string HostFolder(const std::string& hostPath)
{
    // Both slashes separate the components of a path on Windows.
    const auto slash = hostPath.find_last_of("/\\");
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return hostPath.substr(0, 1);
    // "C:\" is a folder of its own; "C:" alone would be the drive's current folder.
    if (slash == 2 && hostPath[1] == ':')
        return hostPath.substr(0, 3);
    return hostPath.substr(0, slash);
}

bool IsHostFolder(const std::string& hostPath)
{
    const DWORD attributes = ::GetFileAttributesW(ansi::win32::WideText(hostPath).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

} // namespace platform::files
