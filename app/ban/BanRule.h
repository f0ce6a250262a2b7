#pragma once

#include "app/SettingsSnapshot.h"
#include "app/rules/BanAddress.h"
#include "app/rules/FileInUse.h"
#include "app/rules/RuleWriters.h"

#include <QString>
#include <optional>
#include <string>
#include <utility>

namespace mail::sieve {
class ManageSieve;
}

// The rule of one ban, as "Reject!" and `gorvane ban` write it: the same writers with the same
// settings, and the same words for what went wrong.
namespace gorvane::ban {

// Appends the ban's rule to the rule file of its client, found under the settings' folder for
// it; the client's own file note when there is one (Thunderbird has none). The Sieve filter's
// rule goes through a session instead (PrepareSieveBan): nothing is written here for it.
// Throws platform::Error with the message for the user, a file in use named as such.
std::optional<rules::RuleAdded> WriteBanRule(const rules::BanAddress& ban, const SettingsSnapshot& settings,
                                             const rules::FileFound& fileFound);

// The message of a rule file that another program kept held, in the user's words.
[[noreturn]] void ThrowFileInUse(const std::string& path);

// Runs a step on a rule file, with a file in use named as such (ThrowFileInUse).
template <typename Step>
auto InRuleFile(Step&& step) -> decltype(step())
{
    try {
        return std::forward<Step>(step)();
    } catch (const rules::FileInUse& error) {
        ThrowFileInUse(error.path());
    }
}

// What the user should know of the file the rule went into; empty when nothing.
QString RuleFileNote(const rules::RuleAdded& added);

// The Sieve filter's login needs a server and a user name; the message when one is missing.
QString SieveSettingsMissing(const SettingsSnapshot& settings);

// Sets the session's server, port, security and login from the settings; the ban itself is
// then `sieve.Ban({ban.Text()})`.
void PrepareSieveBan(mail::sieve::ManageSieve& sieve, const SettingsSnapshot& settings, const std::string& password,
                     const std::string& trustedFingerprint);

} // namespace gorvane::ban
