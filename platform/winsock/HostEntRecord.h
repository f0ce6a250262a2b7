#pragma once

#include "platform/winsock/Resolver.h"

#include <cstddef>

// Lays a look-up's answer out as a HOSTENT record followed by everything it points to, all
// inside the caller's buffer.
namespace platform::winsock {

// The bytes the record of this answer needs.
std::size_t HostEntSize(const HostAnswer& answer);

// Writes the record when it fits and answers true; a buffer too small is left untouched.
bool WriteHostEnt(const HostAnswer& answer, char* buffer, std::size_t size);

} // namespace platform::winsock
