#include "tests/support/WinePrefix.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace testsupport {

WinePrefix::WinePrefix() : variable_("WINEPREFIX", folder_.path())
{
    std::filesystem::create_directories(folder_ / "drive_c");
    std::filesystem::create_directories(folder_ / "dosdevices");
    LinkDrive('c', "../drive_c");
}

std::string WinePrefix::OnDrive(char letter, std::string_view rest) const
{
    std::string path = folder_ / "dosdevices/" + letter + ":";
    if (!rest.empty())
        path += "/" + std::string(rest);
    return path;
}

void WinePrefix::LinkDrive(char letter, const std::string& target) const
{
    std::error_code error;
    std::filesystem::create_symlink(target, OnDrive(letter), error);
    EXPECT_FALSE(error) << "cannot link drive " << letter << ": " << error.message();
}

} // namespace testsupport
