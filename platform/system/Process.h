#pragma once

#include <cstdint>

namespace platform::system {

// The number the system knows this process by.
std::uint64_t ProcessId();

} // namespace platform::system
