#pragma once

#include "tests/platform/files/EnvironmentOverride.h"
#include "tests/support/TempDir.h"

#include <string>
#include <string_view>

namespace filestest {

// A Wine prefix in a temporary folder, with drive C: linked to drive_c as Wine lays it out,
// named by WINEPREFIX while the object lives.
class FakeWinePrefix {
public:
    FakeWinePrefix();

    const std::string& path() const { return folder_.path(); }
    // The host path of `rest` under the drive link, e.g. dosdevices/c:/PMAIL.
    std::string onDrive(char letter, std::string_view rest = {}) const;
    // The host path of `rest` in the real drive_c folder.
    std::string inDriveC(std::string_view rest) const { return folder_ / "drive_c/" + std::string(rest); }
    // Links dosdevices/<letter>: to `target`.
    void LinkDrive(char letter, const std::string& target) const;

private:
    testsupport::TempDir folder_;
    EnvironmentOverride variable_;
};

} // namespace filestest
