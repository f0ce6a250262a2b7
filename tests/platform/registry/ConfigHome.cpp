#include "tests/platform/registry/ConfigHome.h"

#include <cstdlib>

namespace registrytest {

ConfigHome::ConfigHome()
{
    if (const char* value = std::getenv("XDG_CONFIG_HOME"))
        previous_ = value;
    ::setenv("XDG_CONFIG_HOME", config().c_str(), 1);
}

ConfigHome::~ConfigHome()
{
    if (previous_)
        ::setenv("XDG_CONFIG_HOME", previous_->c_str(), 1);
    else
        ::unsetenv("XDG_CONFIG_HOME");
}

} // namespace registrytest
