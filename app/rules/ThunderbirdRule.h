#pragma once

#include "app/rules/RuleWriters.h"

#include <string>

namespace gorvane::rules {

// Adds the filter "Ban On <address>" to msgFilterRules.dat in a Thunderbird account folder (a
// host path, or a Windows path as for the other clients), making the file with its header when
// it is missing. A folder that is no account folder (none of Mail/ or ImapMail/, with neither a
// filter file nor a folder summary) is the wrong directory. Thunderbird writes the whole file
// anew when it ends, so nothing is written while it runs on the account's profile (also one
// that a link to the folder leads into). The file is replaced whole, through a temporary file
// and a rename, its old bytes copied a piece at a time, so that its size costs no memory; one
// that Thunderbird would stop reading before its end (FilterFileEnd) is left alone. The address
// goes in as UTF-8, as Thunderbird reads it. An address that a filter of Gorvane's bans already
// (FilterFileBans.h), without regard to case as Thunderbird compares, is refused with
// AlreadyBanned and the file is not replaced. A failure throws platform::Error with the message
// for the user.
void AddThunderbirdRule(const std::string& folder, const BanAddress& ban, const FileFound& fileFound);

} // namespace gorvane::rules
