#pragma once

#include "app/rules/BanAddress.h"

#include <array>
#include <optional>
#include <string_view>

// The mail clients as the main window lists them and as the command line names them.
namespace gorvane::ban {

struct BanClientName {
    rules::BanClient client;
    const char* shown;      // the main window's item, which --client also takes
    const char* shortName;  // the command line's short form
};

// In the main window's order, which is the order of rules::BanClient.
inline constexpr std::array<BanClientName, 5> kBanClients = {{
    {rules::BanClient::Pegasus, "Pegasus v2.54", "pegasus"},
    {rules::BanClient::Eudora, "Eudora Pro v2.1.2", "eudora"},
    {rules::BanClient::Netscape, "Netscape v4.0", "netscape"},
    {rules::BanClient::Thunderbird, "Thunderbird", "thunderbird"},
    {rules::BanClient::Sieve, "Sieve filter on the server", "sieve"},
}};

const BanClientName& NameOf(rules::BanClient client);
// The client of a shown name or a short form, compared without regard to ASCII case.
std::optional<rules::BanClient> BanClientNamed(std::string_view name);

} // namespace gorvane::ban
