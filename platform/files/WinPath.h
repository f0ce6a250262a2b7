#pragma once

#include <string>
#include <string_view>

// Windows paths on this host, mapped the way Wine maps them.
//
// "C:\PMAIL\mail\Winrules.pmq" names $WINEPREFIX/dosdevices/c:/PMAIL/mail/Winrules.pmq
// ($WINEPREFIX is read at each call, and is ~/.wine when unset or empty). A path that starts with
// one backslash is on drive C:; two begin a network share, which this host has none of. A path
// that starts with "/" is a host path already, and any other path is relative to the current
// folder; their components are matched the same way. Backslashes and slashes both separate
// components; empty ones and "." are skipped, and ".." goes up one, never above the drive or
// "/". A component that does not exist with its exact case is matched without regard to case
// (each character of a UTF-8 name against its capital); the first that matches nothing ends
// the matching, and the rest is kept as given. Nothing is ever created. A path is taken as
// bytes, never through a code page: host paths as the system gives them, and Windows paths in
// UTF-8, as Wine names the files it stores.
namespace platform::files {

// The host path for a Windows path: existing components are resolved to their real spelling,
// the rest are kept as given. Empty when the path names a drive that does not exist (one with
// no folder or link in dosdevices) or a network share.
std::string HostPath(std::string_view windowsPath);
// The same in another Wine prefix (a host folder without a trailing slash) than $WINEPREFIX's.
std::string HostPathIn(const std::string& prefix, std::string_view windowsPath);

// The prefix that HostPath maps drives into: $WINEPREFIX, or ~/.wine when unset or empty.
std::string WinePrefix();

// The Wine prefix that drive letters are looked up in: $WINEPREFIX, or ~/.wine when it is unset
// or empty, without a trailing slash. Read at every call, so that a changed environment takes
// effect at once.
std::string WinePrefix();

// True when the path names an existing regular file (links followed).
bool FileExists(std::string_view windowsPath);

} // namespace platform::files
