#pragma once

#include "platform/winsock/Api.h"

#include <cstdint>

// The sockets library's entry points as a caller binds them: one typed pointer per function,
// in the order of their ordinals.
namespace platform::winsock {

struct EntryTable {
#define GORVANE_WINSOCK_ENTRY_MEMBER(ordinal, name, result, parameters) entry::name name = nullptr;
    GORVANE_WINSOCK_ENTRY_POINTS(GORVANE_WINSOCK_ENTRY_MEMBER)
#undef GORVANE_WINSOCK_ENTRY_MEMBER
};

// Stores the entry point fetched for an ordinal of the interface; false for any other ordinal.
bool StoreEntry(EntryTable& table, std::uint16_t ordinal, void* address);

} // namespace platform::winsock
