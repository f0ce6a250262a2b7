#include "platform/winsock/EntryTable.h"

namespace platform::winsock {
namespace {

template <typename Entry>
void Store(Entry& entry, void* address)
{
    entry = reinterpret_cast<Entry>(address);
}

} // namespace

bool StoreEntry(EntryTable& table, std::uint16_t ordinal, void* address)
{
    switch (ordinal) {
#define GORVANE_WINSOCK_ENTRY_CASE(ordinal, name, result, parameters) \
    case ordinal: Store(table.name, address); return true;
        GORVANE_WINSOCK_ENTRY_POINTS(GORVANE_WINSOCK_ENTRY_CASE)
#undef GORVANE_WINSOCK_ENTRY_CASE
    default: return false;
    }
}

} // namespace platform::winsock
