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

// `gorvane bans [--client NAME]` (BansCommand.cpp): the bans Gorvane wrote in the client's rules,
// one a line, each its address as the rule holds it; nothing when there is none.
int RunBansCommand(const std::vector<std::string>& arguments, std::ostream& out);

// `gorvane unban ADDRESS [--client NAME]` (UnbanCommand.cpp): takes the client's bans of Gorvane's
// for the address out, as the Bans window's Remove does; an address with none there is an
// error. The address is checked and trimmed as for `ban`; a text that is neither an address nor
// a domain needs no --force, since taking its rule out catches no mail.
int RunUnbanCommand(const std::vector<std::string>& arguments, std::ostream& out);

} // namespace gorvane::ban
