// A console on Windows is a standard stream whose handle has a console mode; a file or a pipe
// has none.
#include "platform/console/Terminal.h"

#include <windows.h>

namespace platform::console {

bool IsTerminal(StandardStream stream)
{
    const DWORD which = stream == StandardStream::Input    ? STD_INPUT_HANDLE
                        : stream == StandardStream::Output ? STD_OUTPUT_HANDLE
                                                           : STD_ERROR_HANDLE;
    const HANDLE handle = ::GetStdHandle(which);
    DWORD mode = 0;
    return handle != nullptr && handle != INVALID_HANDLE_VALUE && ::GetConsoleMode(handle, &mode) != 0;
}

} // namespace platform::console
