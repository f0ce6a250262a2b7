#pragma once

#include "tests/support/TempDir.h"

#include <optional>
#include <string>

namespace registrytest {

// Points XDG_CONFIG_HOME at a folder inside a fresh temporary folder (not made yet, so that
// the store has to make it) and puts the variable back afterwards.
class ConfigHome {
public:
    ConfigHome();
    ~ConfigHome();
    ConfigHome(const ConfigHome&) = delete;
    ConfigHome& operator=(const ConfigHome&) = delete;

    const testsupport::TempDir& temp() const { return temp_; }
    std::string config() const { return temp_ / "config"; }
    std::string folder() const { return config() + "/gorvane"; }
    std::string file() const { return folder() + "/HKEY_CURRENT_USER.reg"; }

private:
    testsupport::TempDir temp_;
    std::optional<std::string> previous_;
};

} // namespace registrytest
