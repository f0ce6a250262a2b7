#pragma once

#include "app/SettingsSnapshot.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace mail::sieve {
class ManageSieve;
}
namespace platform::registry {
class Store;
}

// One session of the Sieve client for the command line, run to its end on the application's
// event loop with the stored settings. No one can be asked for a password here: it comes from
// the keyring or not at all.
namespace gorvane::ban {

struct SieveOutcome {
    std::vector<std::string> banned;     // the block's addresses, after a listing
    std::string alreadyBanned;           // addresses to add that the block held already, as it names them
    std::string notBanned;               // addresses to take out that the block did not hold, as it names them
    bool noActiveScript = false;         // no script is active for the user
};

// `start` asks the prepared client for its session (Ban, ListBans or Unban). Throws
// platform::Error with the session's failure in the windows' words.
SieveOutcome RunSieveSession(const SettingsSnapshot& settings, const std::shared_ptr<platform::registry::Store>& store,
                             const std::function<void(mail::sieve::ManageSieve&)>& start);

} // namespace gorvane::ban
