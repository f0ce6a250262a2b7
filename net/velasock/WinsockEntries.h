#pragma once

#include "platform/winsock/EntryTable.h"

#include <cstdint>

// The process's one table of the sockets library's entry points, filled by ordinal when a
// socket component loads the library. Nothing ever clears it.
namespace net {

using WinsockEntries = platform::winsock::EntryTable;

WinsockEntries& Winsock();

} // namespace net
