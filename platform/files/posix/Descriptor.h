#pragma once

#include "platform/files/SystemHandle.h"

namespace platform::files {

// The descriptor that a handle of this backend holds, and the handle for a descriptor; a
// failed open (-1) gives the handle of nothing.
inline int DescriptorOf(SystemHandle handle)
{
    return static_cast<int>(handle.value);
}

inline SystemHandle HandleOf(int fd)
{
    return SystemHandle{fd < 0 ? -1 : fd};
}

} // namespace platform::files
