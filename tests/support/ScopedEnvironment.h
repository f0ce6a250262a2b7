#pragma once

#include <optional>
#include <string>

namespace testsupport {

// Sets (or, with no value, unsets) one environment variable for the lifetime of the object and
// puts back what was there before.
class ScopedEnvironment {
public:
    ScopedEnvironment(std::string name, std::optional<std::string> value);
    ~ScopedEnvironment();
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    std::string name_;
    std::optional<std::string> previous_;
};

} // namespace testsupport
