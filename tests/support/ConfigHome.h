#pragma once

#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TempDir.h"

#include <string>

namespace testsupport {

// Points XDG_CONFIG_HOME at a folder inside a fresh temporary folder (not made yet, so that
// the settings store has to make it) while the object lives.
class ConfigHome {
public:
    ConfigHome() : variable_("XDG_CONFIG_HOME", config()) {}

    const TempDir& temp() const { return temp_; }
    std::string config() const { return temp_ / "config"; }
    std::string folder() const { return config() + "/gorvane"; }
    std::string file() const { return folder() + "/HKEY_CURRENT_USER.reg"; }

private:
    TempDir temp_;
    ScopedEnvironment variable_;
};

} // namespace testsupport
