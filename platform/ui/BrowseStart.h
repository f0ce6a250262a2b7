#pragma once

#include <string>

namespace platform::ui {

// The host folder a folder browser opens in for a box that names `named`: a Windows path
// ("C:\PMAIL") through the Wine prefix as the rule writers map it, a host path as it is. A
// folder that does not exist yet gives the nearest one above it that does, so that the browser
// opens where it can be made or found and never fills in a name that is not there. Symbolic
// links are followed ("dosdevices/c:" is shown as the "drive_c" it leads to). When nothing of
// the path exists, or it is empty, `otherwise` is tried the same way, then the home folder.
std::string BrowseStart(const std::string& named, const std::string& otherwise = {});

} // namespace platform::ui
