#pragma once

#include <optional>
#include <string>

namespace filestest {

// Sets (or, with no value, unsets) one environment variable for the life of the object, and
// puts back what was there before.
class EnvironmentOverride {
public:
    EnvironmentOverride(std::string name, std::optional<std::string> value);
    ~EnvironmentOverride();
    EnvironmentOverride(const EnvironmentOverride&) = delete;
    EnvironmentOverride& operator=(const EnvironmentOverride&) = delete;

private:
    std::string name_;
    std::optional<std::string> previous_;
};

} // namespace filestest
