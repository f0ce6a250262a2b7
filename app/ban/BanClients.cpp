/*
 * Finds a client's table entry by using its enum value as the index, and finds the client for a
 * typed name by searching the table.
 */
#include "app/ban/BanClients.h"

#include "platform/ansi/TextCase.h"

namespace gorvane::ban {

const BanClientName& NameOf(rules::BanClient client)
{
    return kBanClients[static_cast<std::size_t>(client)];
}

std::optional<rules::BanClient> BanClientNamed(std::string_view name)
{
    const std::string folded = platform::ansi::AsciiLower(name);
    for (const BanClientName& entry : kBanClients) {
        // The short forms are stored in lower case, so only the shown name is folded: "PEGASUS"
        // matches "pegasus".
        if (folded == platform::ansi::AsciiLower(entry.shown) || folded == entry.shortName)
            return entry.client;
    }
    return std::nullopt;
}

} // namespace gorvane::ban
