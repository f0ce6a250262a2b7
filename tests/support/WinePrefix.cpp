#include "tests/support/WinePrefix.h"

#include <filesystem>

namespace testsupport {

WinePrefix::WinePrefix() : environment_("WINEPREFIX", dir_.path())
{
    std::filesystem::create_directories(dir_ / "drive_c");
    std::filesystem::create_directories(dir_ / "dosdevices");
    std::filesystem::create_directory_symlink("../drive_c", dir_ / "dosdevices/c:");
}

std::string WinePrefix::OnDriveC(std::string_view relative) const
{
    return dir_ / ("drive_c/" + std::string(relative));
}

} // namespace testsupport
