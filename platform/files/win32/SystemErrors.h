#pragma once

#include <windows.h>

// The system's error numbers as the file layer reports them.
namespace platform::files::win32 {

// The Windows number itself, but for the failures that the run-time library has its own
// number for (a full disk, a read past the end).
unsigned FileErrorFromSystem(DWORD error);
// The errno number of the host's C library for a system error, for the calls whose interface
// reports those.
int ErrnoFromSystem(DWORD error);

} // namespace platform::files::win32
