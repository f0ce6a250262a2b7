// Windows paths on Windows name the files themselves: nothing is mapped.
#include "platform/files/WinPath.h"

#include "platform/ansi/win32/WideText.h"

#include <windows.h>

namespace platform::files {

std::string HostPath(std::string_view windowsPath)
{
    // A drive that the system does not have names nothing, as a missing Wine drive does.
    if (windowsPath.size() >= 2 && windowsPath[1] == ':') {
        const char root[] = {windowsPath[0], ':', '\\', '\0'};
        if (::GetDriveTypeA(root) == DRIVE_NO_ROOT_DIR)
            return {};
    }
    return std::string(windowsPath);
}

bool FileExists(std::string_view windowsPath)
{
    const std::string path = HostPath(windowsPath);
    if (path.empty())
        return false;
    const DWORD attributes = ::GetFileAttributesW(ansi::win32::WideText(path).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

} // namespace platform::files
