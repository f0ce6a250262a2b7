#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace gorvane::ban {

// `gorvane ban ADDRESS [--client NAME] [--force]`: the rule that "Reject!" writes, for the
// stored settings, without a window. The client is named as the main window lists it or by a
// short form (pegasus, eudora, netscape, thunderbird, sieve), Pegasus when none is given, as
// the window starts. A text that is neither an address nor a domain is refused unless --force;
// what no rule can hold is refused whatever is given. No notice is sent: a script that bans a
// sender taken from a mail's header has not asked for mail to go to it. Prints what was banned
// on `out`; throws platform::Error when no rule was written, BadArguments for a command line it
// can't take.
int RunBanCommand(const std::vector<std::string>& arguments, std::ostream& out);

} // namespace gorvane::ban
