/*
 * Prints a client's bans one to a line, from a server session for Sieve and from the rule file
 * otherwise. An empty list prints nothing and still returns 0; failures leave as exceptions.
 */
#include "app/ban/BanArguments.h"
#include "app/ban/BanCommand.h"
#include "app/ban/BanList.h"
#include "app/ban/SieveSession.h"
#include "app/options/StoredSettings.h"
#include "mail/ManageSieve/ManageSieve.h"
#include "platform/registry/Store.h"

#include <ostream>

namespace gorvane::ban {

int RunBansCommand(const std::vector<std::string>& arguments, std::ostream& out)
{
    // --force stays off by the form's default, as nothing is written.
    const BanArguments parsed = ParseBanArguments(arguments, {.takesAddress = false});
    const auto store = std::make_shared<platform::registry::Store>();
    const SettingsSnapshot settings = options::ReadStoredSettings(store);
    if (parsed.client == rules::BanClient::Sieve) {
        const SieveOutcome outcome =
            RunSieveSession(settings, store, [](mail::sieve::ManageSieve& sieve) { sieve.ListBans(); });
        for (const std::string& address : outcome.banned)
            out << address << '\n';
        return 0;
    }
    // The returned vector lives until the loop ends, so the references into it hold.
    for (const rules::FoundBan& ban : ListFileBans(parsed.client, settings))
        out << ban.address << '\n';
    return 0;
}

} // namespace gorvane::ban
