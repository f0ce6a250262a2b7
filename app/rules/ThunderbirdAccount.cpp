#include "app/rules/ThunderbirdAccount.h"

#include "app/rules/FileInUse.h"
#include "app/rules/InOutError.h"
#include "app/rules/ThunderbirdFilter.h"
#include "app/rules/ThunderbirdProfiles.h"
#include "platform/error/Error.h"
#include "platform/files/RealPath.h"
#include "platform/files/WinPath.h"

#include <filesystem>
#include <system_error>

namespace gorvane::rules {
namespace {

namespace fs = std::filesystem;

// Thunderbird reads filters only from an account's own folder. A folder that holds a filter
// file or a folder summary (.msf) is one, as is any folder of Mail/ or ImapMail/, also one that
// a link leads to; any other (the profile itself, say) would take a filter that nothing reads.
bool IsAccountFolder(const fs::path& folder)
{
    std::error_code error;
    if (fs::exists(folder / std::string(kThunderbirdRuleFile), error))
        return true;
    if (InAccountsOfAProfile(folder.string()) || InAccountsOfAProfile(platform::files::RealPath(folder.string())))
        return true;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        if (it->path().extension() == ".msf")
            return true;
    }
    return false;
}

} // namespace

std::string AccountFolder(const std::string& folder)
{
    if (folder.empty())
        throw RuleFileError(RuleFileError::Failure::NoFolder, "No Thunderbird account folder is set in Options");
    std::string hostFolder = platform::files::HostPath(folder);
    std::error_code error;
    if (hostFolder.empty() || !fs::is_directory(hostFolder, error) || !IsAccountFolder(hostFolder)) {
        throw RuleFileError(RuleFileError::Failure::WrongFolder,
                            "I think you have selected the wrong directory. I couldn't find the Thunderbird account "
                            "folder " + folder);
    }
    return hostFolder;
}

void RefuseWhileThunderbirdRuns(const std::string& hostFolder)
{
    for (const std::string& profile : ProfilesOfAccount(hostFolder)) {
        if (ProfileInUse(profile)) {
            throw RuleFileError(RuleFileError::Failure::ClientRunning,
                                "Close Thunderbird first. It writes its filters anew when it ends, and would leave "
                                "out a filter added while it runs");
        }
    }
}

void ThrowUnlessHeld(const platform::files::FolderLock& lock, const std::string& path)
{
    if (lock.Held())
        return;
    const unsigned error = platform::files::FileErrorFromErrno(lock.Error());
    if (error == platform::files::kSharingViolation)
        throw FileInUse(path);
    throw InOutError(error, path);
}

platform::files::File OpenFilterFile(const std::string& path, unsigned& permissions)
{
    using platform::files::File;
    std::error_code error;
    const fs::file_status status = fs::status(path, error);
    if (error || !fs::exists(status)) {
        permissions = kNewFilterFilePermissions;
        return {};
    }
    if (!fs::is_regular_file(status))
        throw InOutError(platform::files::kAccessDenied, path);
    permissions = static_cast<unsigned>(status.permissions()) & 07777;
    // A file that nobody may write is read-only, as for the other clients' rule files.
    if ((permissions & 0222) == 0)
        throw InOutError(platform::files::kAccessDenied, path);
    File file = File::Open(path, File::Access::Read, File::Share::Read);
    if (!file.isOpen())
        throw InOutError(file.error(), path);
    return file;
}

} // namespace gorvane::rules
