#include "app/ban/BanArguments.h"
#include "app/ban/BanCommand.h"
#include "app/ban/BanList.h"
#include "app/ban/BanText.h"
#include "app/ban/SieveSession.h"
#include "app/options/StoredSettings.h"
#include "mail/ManageSieve/ManageSieve.h"
#include "platform/error/Error.h"
#include "platform/registry/Store.h"

#include <ostream>

namespace gorvane::ban {

int RunUnbanCommand(const std::vector<std::string>& arguments, std::ostream& out)
{
    const BanArguments parsed = ParseBanArguments(arguments, {.takesAddress = true});
    rules::BanCheck check = rules::CheckBan(parsed.address, parsed.client);
    if (!check.ban)
        throw platform::Error(RefusalText(check).toStdString());
    const rules::BanAddress& ban = *check.ban;

    const auto store = std::make_shared<platform::registry::Store>();
    const SettingsSnapshot settings = options::ReadStoredSettings(store);
    if (ban.Client() == rules::BanClient::Sieve) {
        const SieveOutcome outcome =
            RunSieveSession(settings, store, [&ban](mail::sieve::ManageSieve& sieve) { sieve.Unban({ban.Text()}); });
        if (outcome.noActiveScript)
            throw platform::Error(NoActiveScriptText(settings.SieveUser).toStdString());
        if (!outcome.notBanned.empty())
            throw platform::Error(NotBannedText(ban.Text(), ban.Client()).toStdString());
        out << SieveUnbannedLine({ban.Text()}).toStdString() << ".\n";
        return 0;
    }
    const rules::RulesRemoved removed = RemoveFileBans(ban.Client(), settings, {ban.Text()}, {});
    if (removed.removed.empty())
        throw platform::Error(NotBannedText(ban.Text(), ban.Client()).toStdString());
    out << UnbannedLine(removed).toStdString() << ".\n";
    return 0;
}

} // namespace gorvane::ban
