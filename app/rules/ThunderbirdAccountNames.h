#pragma once

#include <string>
#include <vector>

// Thunderbird's own names for the accounts of a profile, from its prefs.js, whose lines are
// user_pref("mail.server.server2.name", "me@example.org"); and the like. Host paths.
namespace gorvane::rules {

struct NamedAccount {
    std::string name;   // as Thunderbird's account list shows it
    std::string folder; // the account's folder, which holds its filters

    bool operator==(const NamedAccount&) const = default;
};

// The accounts in the order of mail.accountmanager.accounts, the default account first and
// Local Folders (the account of server type "none") last. An account is named by its server's
// name=, else by its first identity's address, else by user@host; its folder is the server's
// directory-rel= ("[ProfD]" standing for the profile's folder), else its directory=. An
// account without a folder is left out, and so is any beyond the first `most`.
std::vector<NamedAccount> AccountsInPrefs(const std::vector<std::string>& prefsLines, const std::string& profileFolder,
                                          std::size_t most);

} // namespace gorvane::rules
