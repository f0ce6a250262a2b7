#pragma once

#include "app/rules/FoundBan.h"
#include "app/rules/RuleWriters.h"

#include <string>
#include <vector>

// The bans that Gorvane wrote in a Pegasus, Eudora or Netscape rule file, and their removal.
// Each finds the file under the client's folder as the writers do (RuleWriters.h), and knows a
// ban only by the layout that its writer appends (RuleFileBans.h); a rule that Gorvane did not
// write is never touched, even one that names the address. A missing file holds no ban. A
// failure throws platform::Error with the writers' messages, FileInUse when another program
// kept the file held for longer than a writer waits (platform/files/LockWait.h).
namespace gorvane::rules {

// The bans in the file, in its order, each with its address in UTF-8 and where it lies.
std::vector<FoundBan> ListPegasusBans(const std::string& directory);
std::vector<FoundBan> ListEudoraBans(const std::string& directory);
std::vector<FoundBan> ListNetscapeBans(const std::string& directory);

// Takes out every ban for any of the addresses (UTF-8), compared as the client compares them
// (RuleFileBans.h), and nothing else, calling fileFound once the file is found and before
// anything is changed. All of them go in one change of the file's end, from the first one's
// start on to what followed the last, made in place as the writers append: links to the file,
// its other names and other programs' handles keep seeing it, and a failure, a full disk or a
// kill that the next writer mends (platform/files/TailNote.h) leaves every ban in it. What lay
// before and after a ban is kept as it stands, so that a ban taken out leaves the file as it
// was before the ban was written, byte for byte, when nothing else changed it in between; but
// end-of-file marks that closed a text file when the ban took their place are not put back:
// nothing tells how many there were, and a reader reads the file the same without them. An
// address without a ban takes nothing out; a file without any of them is not written.
RulesRemoved RemovePegasusBans(const std::string& directory, const std::vector<std::string>& addresses,
                               const FileFound& fileFound);
RulesRemoved RemoveEudoraBans(const std::string& directory, const std::vector<std::string>& addresses,
                              const FileFound& fileFound);
RulesRemoved RemoveNetscapeBans(const std::string& directory, const std::vector<std::string>& addresses,
                                const FileFound& fileFound);

} // namespace gorvane::rules
