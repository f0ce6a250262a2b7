#pragma once

#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TempDir.h"

#include <string>
#include <string_view>

namespace testsupport {

// A Wine prefix of the test's own, with drive C: at drive_c, named by WINEPREFIX while it lives.
class WinePrefix {
public:
    WinePrefix();

    // The host path of a path below drive C: given with slashes ("PMAIL/mail/Winrules.pmq").
    std::string OnDriveC(std::string_view relative) const;

private:
    TempDir dir_;
    ScopedEnvironment environment_;
};

} // namespace testsupport
