#pragma once

#include <string>

namespace gorvane {

// The notification text file: the program's own path with its extension replaced by ".dat"
// (a program without an extension gets one), so it lies beside the program and bears its name.
std::string NotificationFilePath();

// The same rule for any path.
std::string ChangeFileExt(const std::string& path, const std::string& extension);

} // namespace gorvane
