#pragma once

#include <cstdint>

namespace platform::files {

// An open file or folder as the system names it, which only a backend looks inside: a
// descriptor here, a HANDLE on Windows. Both fit in the value, and -1 is none on both.
struct SystemHandle {
    std::intptr_t value = -1;

    bool IsOpen() const { return value != -1; }
};

} // namespace platform::files
