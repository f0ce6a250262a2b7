// A library that needs the sockets library but offers no entry points of its own: asking it
// for an ordinal must not answer with the sockets library's entries.
#include "platform/loader/OrdinalExport.h"

extern "C" void* GORVANE_ORDINAL_EXPORT(unsigned ordinal);

// Calls into the sockets library, so that this library really depends on it.
extern "C" void* SocketsLibraryUserFirstEntry()
{
    return GORVANE_ORDINAL_EXPORT(1);
}
