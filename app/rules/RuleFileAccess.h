#pragma once

#include "app/rules/RuleWriters.h"
#include "platform/files/File.h"

#include <cstddef>
#include <string>

// How the Pegasus, Eudora and Netscape rule files are found, opened and read, for the writers
// and the removers alike, with the messages each gives when that fails.
namespace gorvane::rules {

struct RuleFile {
    const char* suffix;    // appended to the client's folder as it stands
    const char* shownName; // named in the wrong-folder message
    bool text;             // the errors of a text file (InOutError), else those of Pegasus's
};

inline constexpr RuleFile kPegasusFile = {"\\mail\\Winrules.pmq", "\\mail\\Winrules.pmq", false};
inline constexpr RuleFile kEudoraFile = {"\\filters.pce", "filters.pce", true};
inline constexpr RuleFile kNetscapeFile = {"\\Mail\\rules.dat", "\\Mail\\rules.dat", true};

// Far more than any client's rules; a file that holds more (a device named by mistake, say) is
// not read whole.
inline constexpr std::size_t kMostRuleFileBytes = 64 * 1024 * 1024;

// The rule file's path; the wrong-folder error when there is no file there. Calls fileFound
// once it is found.
std::string FindRuleFile(const std::string& directory, const RuleFile& kind, const FileFound& fileFound);

// Opens the rule file for a change as its writer does: Pegasus's shared with nobody, a text
// file with readers. Waits a little for another program's lock; FileInUse when it stays.
platform::files::File OpenForChange(const std::string& path, const RuleFile& kind);

// Opens it for reading, with other readers only.
platform::files::File OpenForReading(const std::string& path, const RuleFile& kind);

// The whole content of an open rule file, looked at again until it held still while it was
// read, so that what a program that takes no lock adds meanwhile is never cut away by a
// change made from it; FileInUse when it never does.
std::string ReadWhole(platform::files::File& file, const std::string& path, const RuleFile& kind);

// The error of a failed call on the file, as its kind reports it: for Pegasus, one of opening
// or reading it (a failed write of Pegasus's is "Cannot create file").
[[noreturn]] void ThrowFileError(const platform::files::File& file, const std::string& path, const RuleFile& kind);

} // namespace gorvane::rules
