#pragma once

#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TempDir.h"

#include <string>
#include <string_view>

namespace testsupport {

// A Wine prefix in a temporary folder, with drive C: linked to drive_c as Wine lays it out,
// named by WINEPREFIX while the object lives.
class WinePrefix {
public:
    WinePrefix();

    const std::string& path() const { return folder_.path(); }
    // The host path of `rest` under the drive link, e.g. dosdevices/c:/PMAIL.
    std::string OnDrive(char letter, std::string_view rest = {}) const;
    // The host path of `rest` in the real drive_c folder ("PMAIL/mail/Winrules.pmq").
    std::string InDriveC(std::string_view rest) const { return folder_ / "drive_c/" + std::string(rest); }
    // Links dosdevices/<letter>: to `target`.
    void LinkDrive(char letter, const std::string& target) const;

private:
    TempDir folder_;
    ScopedEnvironment variable_;
};

} // namespace testsupport
