#pragma once

#include <string>
#include <string_view>

// Windows paths on this host, mapped the way Wine maps them.
//
// "C:\PMAIL\mail\Winrules.pmq" names $WINEPREFIX/dosdevices/c:/PMAIL/mail/Winrules.pmq
// ($WINEPREFIX is ~/.wine when unset). Backslashes and slashes both separate components, empty
// components are skipped, and a component that does not exist with its exact case is matched
// without regard to case. A path that starts with "/" is a host path already; its components
// are matched the same way. Paths are in the ANSI code page; host names are UTF-8.
namespace platform::files {

// The host path for a Windows path: existing components are resolved to their real spelling,
// the rest are kept as given. Empty when the path names a drive that does not exist.
std::string HostPath(std::string_view windowsPath);

// True when the path names an existing regular file (links followed).
bool FileExists(std::string_view windowsPath);

} // namespace platform::files
