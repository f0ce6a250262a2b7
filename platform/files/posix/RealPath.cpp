/*
 * Resolves a path with realpath, which allocates its result, hence the free; a failure gives an
 * empty string.
 */
#include "platform/files/RealPath.h"

#include <cstdlib>
#include <memory>

namespace platform::files {

std::string RealPath(const std::string& hostPath)
{
    const std::unique_ptr<char, decltype(&std::free)> real(::realpath(hostPath.c_str(), nullptr), &std::free);
    return real ? std::string(real.get()) : std::string();
}

} // namespace platform::files
