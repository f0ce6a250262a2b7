#pragma once

#include "platform/files/SystemHandle.h"

#include <windows.h>

// A file's SystemHandle holds the system's HANDLE on Windows.
namespace platform::files::win32 {

inline SystemHandle HandleOf(HANDLE handle)
{
    return handle == INVALID_HANDLE_VALUE ? SystemHandle{} : SystemHandle{reinterpret_cast<std::intptr_t>(handle)};
}

inline HANDLE NativeOf(SystemHandle handle)
{
    return handle.IsOpen() ? reinterpret_cast<HANDLE>(handle.value) : INVALID_HANDLE_VALUE;
}

} // namespace platform::files::win32
