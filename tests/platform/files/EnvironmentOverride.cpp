#include "tests/platform/files/EnvironmentOverride.h"

#include <cstdlib>
#include <utility>

namespace filestest {
namespace {

void Set(const std::string& name, const std::optional<std::string>& value)
{
    if (value)
        ::setenv(name.c_str(), value->c_str(), 1);
    else
        ::unsetenv(name.c_str());
}

} // namespace

EnvironmentOverride::EnvironmentOverride(std::string name, std::optional<std::string> value)
    : name_(std::move(name))
{
    if (const char* old = std::getenv(name_.c_str()))
        previous_ = old;
    Set(name_, value);
}

EnvironmentOverride::~EnvironmentOverride()
{
    Set(name_, previous_);
}

} // namespace filestest
