#include "app/rules/ThunderbirdRule.h"

#include "app/rules/InOutError.h"
#include "app/rules/ThunderbirdFilter.h"
#include "app/rules/ThunderbirdProfiles.h"
#include "platform/error/Error.h"
#include "platform/files/AtomicWrite.h"
#include "platform/files/File.h"
#include "platform/files/FolderLock.h"
#include "platform/files/LockWait.h"
#include "platform/files/TextLines.h"
#include "platform/files/WinPath.h"

#include <filesystem>
#include <system_error>

namespace gorvane::rules {
namespace {

namespace fs = std::filesystem;
using platform::files::File;

// A new file is private, as the rest of the profile is.
constexpr unsigned kNewFilePermissions = 0600;
constexpr const char* kTrailingBackslash =
    "Thunderbird can't read a filter for an address that ends in a backslash, so no rule was written";

// Thunderbird reads filters only from an account's own folder. A folder that holds a filter
// file or a folder summary (.msf) is one, as is any folder of Mail/ or ImapMail/; any other
// (the profile itself, say) would take a filter that nothing ever reads.
bool IsAccountFolder(const fs::path& folder)
{
    std::error_code error;
    if (fs::exists(folder / std::string(kThunderbirdRuleFile), error))
        return true;
    if (InAccountsOfAProfile(folder.string()))
        return true;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        if (it->path().extension() == ".msf")
            return true;
    }
    return false;
}

// The address goes into one line of the file and into a condition that Thunderbird reads as a
// C string, so a line break or any other control character would cut the filter short.
bool HasControlCharacter(const std::string& address)
{
    for (char c : address) {
        if (static_cast<unsigned char>(c) < 0x20 || c == '\x7f')
            return true;
    }
    return false;
}

std::string ReadRules(const std::string& path, unsigned& permissions)
{
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    if (error || !fs::exists(status)) {
        permissions = kNewFilePermissions;
        return {};
    }
    if (!fs::is_regular_file(status))
        throw InOutError(platform::files::kAccessDenied);
    permissions = static_cast<unsigned>(status.permissions()) & 07777;
    // A file that nobody may write is read-only, as for the other clients' rule files.
    if ((permissions & 0222) == 0)
        throw InOutError(platform::files::kAccessDenied);
    File file = File::Open(path, File::Access::Read, File::Share::Read);
    std::string content;
    if (!file.isOpen() || !file.ReadAll(content, platform::files::kMostTextFileBytes))
        throw InOutError(file.error());
    return content;
}

} // namespace

void AddThunderbirdRule(const std::string& folder, const std::string& address, const FileFound& fileFound)
{
    if (folder.empty())
        throw platform::Error("No Thunderbird account folder is set in Options");
    const std::string hostFolder = platform::files::HostPath(folder);
    std::error_code error;
    if (hostFolder.empty() || !fs::is_directory(hostFolder, error) || !IsAccountFolder(hostFolder)) {
        throw platform::Error("I think you have selected the wrong directory. I couldn't find the Thunderbird account "
                              "folder " + folder);
    }
    if (HasControlCharacter(address))
        throw platform::Error("A Thunderbird filter can't hold a line break or another control character, so no rule "
                              "was written");
    if (!ThunderbirdBanFilter(address, kThunderbirdLineEnd))
        throw platform::Error(kTrailingBackslash);
    for (const std::string& profile : ProfilesOfAccount(hostFolder)) {
        if (ProfileInUse(profile)) {
            throw platform::Error("Close Thunderbird first. It writes its filters anew when it ends, and would leave "
                                  "out a filter added while it runs");
        }
    }
    if (fileFound)
        fileFound();

    platform::files::FolderLock lock(hostFolder, platform::files::kLockWait);
    if (!lock.Held())
        throw InOutError(platform::files::FileErrorFromErrno(lock.Error()));
    const std::string path = hostFolder + "/" + std::string(kThunderbirdRuleFile);
    unsigned permissions = kNewFilePermissions;
    const std::string content = ReadRules(path, permissions);
    const std::optional<std::string> rules = WithThunderbirdBanFilter(content, address);
    if (!rules)
        throw platform::Error(kTrailingBackslash);
    if (int failed = platform::files::WriteAtomically(path, *rules, permissions))
        throw InOutError(platform::files::FileErrorFromErrno(failed));
}

} // namespace gorvane::rules
