#pragma once

#include "app/rules/FoundBan.h"
#include "app/rules/RuleWriters.h"

#include <string>
#include <vector>

// The filters "Ban On <address>" that Gorvane wrote in a Thunderbird account's filter file,
// and their removal. A filter is known only by the bytes that AddThunderbirdRule writes
// (FilterFileBans.h); one that Gorvane did not write is never touched, even one that names the
// address. The file is read a piece at a time, so that its size costs no memory. A failure
// throws platform::Error with the message for the user, FileInUse when another writer kept the
// account folder held for longer than a writer waits.
namespace gorvane::rules {

// The filters in the account folder's file (a host path, or a Windows path as for the other
// clients), in its order, as Thunderbird reads them. No folder set, or no file, holds none.
std::vector<FoundBan> ListThunderbirdBans(const std::string& folder);

// Takes out every filter of Gorvane's for any of the addresses (UTF-8), without regard to case
// as Thunderbird compares, and nothing else, with the writer's checks and guarantees
// (ThunderbirdRule.h): the folder must be an account folder, nothing is changed while a
// Thunderbird runs on its profile, fileFound is called once the folder is found, and the file
// is replaced whole through a temporary file and a rename, its permissions kept and a link to
// it followed, so that a failure, a full disk or a kill leaves the old file. What lay before
// and after a filter is kept as it stands, so that a filter taken out leaves the file as it was
// before it was written, byte for byte, when nothing else changed it in between; but the line
// end that the writer put after a last line without one stays, as does the header it gave a
// new file: Thunderbird reads the file the same either way, and nothing tells whether the
// writer or the user put them there. A file without any of them is not written.
RulesRemoved RemoveThunderbirdBans(const std::string& folder, const std::vector<std::string>& addresses,
                                   const FileFound& fileFound);

} // namespace gorvane::rules
