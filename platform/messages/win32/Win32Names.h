#pragma once

// <windows.h> for the message layer's Windows backend. Its macros that bear the names of the
// layer's own functions and constants are taken back, so the layer's headers can follow.
#include <windows.h>

#undef PostMessage
#undef SendMessage
#undef DefWindowProc
#undef WM_QUERYENDSESSION
#undef WM_TIMER
#undef WM_USER
