// Windows writes no core files; what it may write is the error report's dump of a program
// that crashes, which this turns off for the process. Its children inherit the error mode.
#include "platform/secrets/CoreDumps.h"

#include <windows.h>

namespace platform::secrets {

void KeepOutOfCoreDumps()
{
    ::SetErrorMode(::GetErrorMode() | SEM_NOGPFAULTERRORBOX | SEM_FAILCRITICALERRORS);
}

} // namespace platform::secrets
