#pragma once

#include "app/SettingsSnapshot.h"
#include "app/rules/BanAddress.h"
#include "app/rules/FoundBan.h"
#include "app/rules/RuleWriters.h"

#include <string>
#include <vector>

// The bans Gorvane wrote in a mail client's rule file, found under the settings' folder for it,
// as the Bans window and `gorvane bans` / `gorvane unban` see them. The Sieve filter's bans are
// read and taken out by a session with the server instead (mail/ManageSieve).
namespace gorvane::ban {

// The bans in the client's rule file, in the file's order. Throws platform::Error with the
// message for the user, a file in use named as such.
std::vector<rules::FoundBan> ListFileBans(rules::BanClient client, const SettingsSnapshot& settings);

// Takes the bans for the addresses (UTF-8, as a listing gives them or as typed; compared as
// the client compares) out of the client's rule file, in one change; what was taken out.
// Throws as ListFileBans does.
rules::RulesRemoved RemoveFileBans(rules::BanClient client, const SettingsSnapshot& settings,
                                   const std::vector<std::string>& addresses, const rules::FileFound& fileFound);

} // namespace gorvane::ban
