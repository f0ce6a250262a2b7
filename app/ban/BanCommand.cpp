/*
 * Bans one sender from the command line. The arguments are parsed and the address is checked for
 * its client; only then are the stored settings read and the rule written, by a server session for
 * Sieve or into the client's rule file otherwise. A refusal leaves as an exception, while a sender
 * banned before ends with a message and 0.
 */
#include "app/ban/BanCommand.h"

#include "app/ban/BanArguments.h"
#include "app/ban/BanRule.h"
#include "app/ban/BanText.h"
#include "app/ban/SieveSession.h"
#include "app/options/StoredSettings.h"
#include "app/rules/AlreadyBanned.h"
#include "mail/ManageSieve/ManageSieve.h"
#include "platform/error/Error.h"
#include "platform/registry/Store.h"

#include <optional>
#include <ostream>

namespace gorvane::ban {

int RunBanCommand(const std::vector<std::string>& arguments, std::ostream& out)
{
    const BanArguments parsed = ParseBanArguments(arguments, {.takesAddress = true, .takesForce = true});
    rules::BanCheck check = rules::CheckBan(parsed.address, parsed.client);
    if (!check.ban)
        throw platform::Error(RefusalText(check).toStdString());
    const rules::BanAddress& ban = *check.ban;
    // --force lifts this refusal alone: one from CheckBan has thrown by now, whatever was given.
    if (ban.Kind() == rules::BanKind::Text && !parsed.force)
        throw platform::Error(TextBanRefusal(ban).toStdString());

    const auto store = std::make_shared<platform::registry::Store>();
    const SettingsSnapshot settings = options::ReadStoredSettings(store);
    // What the user asked for holds already: a script that bans each sender it sees may well
    // name one twice.
    if (ban.Client() == rules::BanClient::Sieve) {
        const SieveOutcome outcome =
            RunSieveSession(settings, store, [&ban](mail::sieve::ManageSieve& sieve) { sieve.Ban({ban.Text()}); });
        if (!outcome.alreadyBanned.empty()) {
            out << SieveAlreadyBannedText(outcome.alreadyBanned).toStdString() << ".\n";
            return 0;
        }
    } else {
        // Only a ban the file holds already is caught here; other failures pass to the caller.
        try {
            // Empty for Thunderbird, so no note is looked for there.
            if (const std::optional<rules::RuleAdded> added = WriteBanRule(ban, settings, {})) {
                if (const QString note = RuleFileNote(*added); !note.isEmpty())
                    out << note.toStdString() << '\n';
            }
        } catch (const rules::AlreadyBanned& banned) {
            out << AlreadyBannedText(banned).toStdString() << ".\n";
            return 0;
        }
    }
    out << BannedLine(ban).toStdString() << ".\n";
    return 0;
}

} // namespace gorvane::ban
