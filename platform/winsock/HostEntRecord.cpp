#include "platform/winsock/HostEntRecord.h"

#include "platform/winsock/Api.h"

#include <cstring>

namespace platform::winsock {
namespace {

// The caller's buffer need not be aligned for pointers, so every pointer is stored bytewise.
void StorePointer(char* at, const void* pointer)
{
    std::memcpy(at, &pointer, sizeof pointer);
}

std::size_t StringBytes(const HostAnswer& answer)
{
    std::size_t bytes = answer.name.size() + 1;
    for (const std::string& alias : answer.aliases)
        bytes += alias.size() + 1;
    return bytes;
}

} // namespace

std::size_t HostEntSize(const HostAnswer& answer)
{
    return sizeof(HOSTENT) + (answer.aliases.size() + 1) * sizeof(char*) +
           (answer.addresses.size() + 1) * sizeof(char*) + answer.addresses.size() * 4 + StringBytes(answer);
}

bool WriteHostEnt(const HostAnswer& answer, char* buffer, std::size_t size)
{
    if (HostEntSize(answer) > size)
        return false;
    char* const aliasList = buffer + sizeof(HOSTENT);
    char* const addressList = aliasList + (answer.aliases.size() + 1) * sizeof(char*);
    char* const addresses = addressList + (answer.addresses.size() + 1) * sizeof(char*);
    char* text = addresses + answer.addresses.size() * 4;

    for (std::size_t i = 0; i < answer.addresses.size(); ++i) {
        std::memcpy(addresses + i * 4, &answer.addresses[i], 4);
        StorePointer(addressList + i * sizeof(char*), addresses + i * 4);
    }
    StorePointer(addressList + answer.addresses.size() * sizeof(char*), nullptr);

    char* const name = text;
    std::memcpy(text, answer.name.c_str(), answer.name.size() + 1);
    text += answer.name.size() + 1;
    for (std::size_t i = 0; i < answer.aliases.size(); ++i) {
        StorePointer(aliasList + i * sizeof(char*), text);
        std::memcpy(text, answer.aliases[i].c_str(), answer.aliases[i].size() + 1);
        text += answer.aliases[i].size() + 1;
    }
    StorePointer(aliasList + answer.aliases.size() * sizeof(char*), nullptr);

    HOSTENT record{};
    record.h_name = name;
    record.h_aliases = reinterpret_cast<char**>(aliasList);
    record.h_addrtype = static_cast<short>(kAF_INET);
    record.h_length = 4;
    record.h_addr_list = reinterpret_cast<char**>(addressList);
    std::memcpy(buffer, &record, sizeof record);
    return true;
}

} // namespace platform::winsock
