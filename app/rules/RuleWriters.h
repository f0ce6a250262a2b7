#pragma once

#include "app/rules/BanAddress.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

// The writers that append one ban rule to a mail client's rule file. Each finds the file under
// the client's folder (a Windows path or a host path, platform/files/WinPath.h), calls fileFound
// once it has, and appends its rule; it never changes the rules already there. The
// address, checked for the writer's client, goes into the rule in Windows-1252. A writer waits a little for a file that another
// program holds (platform/files/LockWait.h); a failure throws platform::Error with the message
// for the user, FileInUse when the file stayed held. An address that the file holds a ban of
// Gorvane's for already (RuleFileBans.h), as the client compares addresses, is refused with
// AlreadyBanned before any byte is written.
namespace gorvane::rules {

using FileFound = std::function<void()>;

// What a writer that added its rule knows of the file that the user should know too.
struct RuleAdded {
    std::string path; // the rule file, as the writer built its path
    // Where the first end-of-file mark (byte 26) stands before the rule in a text file, if one
    // does: a reader that takes it for the end never sees the rule.
    std::optional<std::int64_t> endOfFileMark;
};

RuleAdded AddPegasusRule(const std::string& directory, const BanAddress& address, const FileFound& fileFound);
RuleAdded AddEudoraRule(const std::string& directory, const BanAddress& address, const FileFound& fileFound);
RuleAdded AddNetscapeRule(const std::string& directory, const BanAddress& address, const FileFound& fileFound);

} // namespace gorvane::rules
