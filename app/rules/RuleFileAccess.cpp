#include "app/rules/RuleFileAccess.h"

#include "app/rules/FileInUse.h"
#include "app/rules/InOutError.h"
#include "platform/error/Error.h"
#include "platform/files/LockWait.h"
#include "platform/files/WinPath.h"

namespace gorvane::rules {

using platform::files::File;

std::string FindRuleFile(const std::string& directory, const RuleFile& kind, const FileFound& fileFound)
{
    std::string path = directory + kind.suffix;
    if (!platform::files::FileExists(path)) {
        throw RuleFileError(RuleFileError::Failure::WrongFolder,
                            std::string("I think you have selected the wrong directory. I couldn't find ") +
                                kind.shownName + " in it");
    }
    if (fileFound)
        fileFound();
    return path;
}

// A lock that another program takes on the file while it is looked through is that program's
// use of the file as much as one it held at the start.
void ThrowFileError(const File& file, const std::string& path, const RuleFile& kind)
{
    if (file.error() == platform::files::kSharingViolation)
        throw FileInUse(path);
    if (kind.text)
        throw InOutError(file.error(), path);
    // Only a file that can be read and not written is one that can't be created anew; a
    // file in use is one that can't be opened, even if it is free again by now.
    const bool readOnly = file.error() == platform::files::kAccessDenied &&
                          File::Open(path, File::Access::Read, File::Share::None).isOpen();
    throw RuleFileError(readOnly ? RuleFileError::Failure::CannotCreate : RuleFileError::Failure::CannotOpen,
                        (readOnly ? "Cannot create file " : "Cannot open file ") + path, path);
}

File OpenForChange(const std::string& path, const RuleFile& kind)
{
    File file = File::Open(path, File::Access::ReadWrite, kind.text ? File::Share::Read : File::Share::None,
                           platform::files::kLockWait);
    if (!file.isOpen())
        ThrowFileError(file, path, kind);
    return file;
}

File OpenForReading(const std::string& path, const RuleFile& kind)
{
    File file = File::Open(path, File::Access::Read, File::Share::Read, platform::files::kLockWait);
    if (!file.isOpen())
        ThrowFileError(file, path, kind);
    return file;
}

std::string ReadWhole(File& file, const std::string& path, const RuleFile& kind)
{
    std::string content;
    bool stood = false;
    platform::files::RetryWhileLocked(platform::files::kLockWait, [&] {
        std::int64_t after = 0;
        if (!file.ReadAll(content, kMostRuleFileBytes) || !file.Size(after))
            ThrowFileError(file, path, kind);
        stood = after == static_cast<std::int64_t>(content.size());
        return stood;
    });
    if (!stood)
        throw FileInUse(path);
    return content;
}

} // namespace gorvane::rules
