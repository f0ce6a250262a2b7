#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

// Randomness from the system's own source, fit for names that no one may guess or repeat.
namespace platform::system {

void RandomBytes(std::span<std::byte> buffer);
std::uint64_t RandomNumber();

} // namespace platform::system
