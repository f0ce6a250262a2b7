/*
 * Lists or removes bans by handing each call to the functions for the client's own rule format,
 * with the settings' folder for that client. Both switches run inside InRuleFile, which turns a
 * file in use into the user's message.
 */
#include "app/ban/BanList.h"

#include "app/ban/BanRule.h"
#include "app/rules/RuleBans.h"
#include "app/rules/ThunderbirdBans.h"

namespace gorvane::ban {

std::vector<rules::FoundBan> ListFileBans(rules::BanClient client, const SettingsSnapshot& settings)
{
    // The return type is spelled out because a lambda can't deduce one from a plain {}.
    return InRuleFile([&]() -> std::vector<rules::FoundBan> {
        switch (client) {
        case rules::BanClient::Pegasus: return rules::ListPegasusBans(settings.PegasusDir);
        case rules::BanClient::Eudora: return rules::ListEudoraBans(settings.EudoraDir);
        case rules::BanClient::Netscape: return rules::ListNetscapeBans(settings.NetscapeDir);
        case rules::BanClient::Thunderbird: return rules::ListThunderbirdBans(settings.ThunderbirdDir);
        // No local file is read for Sieve: the result is an empty list, not an error, so callers
        // must branch off before, as RunBansCommand does.
        case rules::BanClient::Sieve: break;
        }
        return {};
    });
}

rules::RulesRemoved RemoveFileBans(rules::BanClient client, const SettingsSnapshot& settings,
                                   const std::vector<std::string>& addresses, const rules::FileFound& fileFound)
{
    return InRuleFile([&]() -> rules::RulesRemoved {
        switch (client) {
        case rules::BanClient::Pegasus: return rules::RemovePegasusBans(settings.PegasusDir, addresses, fileFound);
        case rules::BanClient::Eudora: return rules::RemoveEudoraBans(settings.EudoraDir, addresses, fileFound);
        case rules::BanClient::Netscape: return rules::RemoveNetscapeBans(settings.NetscapeDir, addresses, fileFound);
        case rules::BanClient::Thunderbird:
            return rules::RemoveThunderbirdBans(settings.ThunderbirdDir, addresses, fileFound);
        // Nothing is removed for Sieve either, and the result is empty.
        case rules::BanClient::Sieve: break;
        }
        return {};
    });
}

} // namespace gorvane::ban
