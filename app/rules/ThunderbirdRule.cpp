#include "app/rules/ThunderbirdRule.h"

#include "app/rules/FileInUse.h"
#include "app/rules/InOutError.h"
#include "app/rules/ThunderbirdFilter.h"
#include "app/rules/ThunderbirdProfiles.h"
#include "platform/error/Error.h"
#include "platform/files/AtomicWrite.h"
#include "platform/files/File.h"
#include "platform/files/FolderLock.h"
#include "platform/files/LockWait.h"
#include "platform/files/RealPath.h"
#include "platform/files/WinPath.h"

#include <cerrno>
#include <filesystem>
#include <memory>
#include <system_error>

namespace gorvane::rules {
namespace {

namespace fs = std::filesystem;
using platform::files::File;

// A new file is private, as the rest of the profile is.
constexpr unsigned kNewFilePermissions = 0600;
constexpr const char* kTrailingBackslash =
    "Thunderbird can't read a filter for an address that ends in a backslash, so no rule was written";
constexpr const char* kDamaged = "Thunderbird's filter file is damaged: Thunderbird stops reading it before its end, "
                                 "and would never read a filter added there, so no rule was written";
// The old file is copied a piece of this size at a time.
constexpr std::size_t kPiece = 64 * 1024;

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

// The address goes into one line of the file and into a condition that Thunderbird reads as a
// C string, so a line break or any other control character would cut the filter short; so
// would the byte 0xFF, which no UTF-8 text holds and which Thunderbird's reader takes for the
// end of the file.
bool HasControlCharacter(const std::string& address)
{
    for (char c : address) {
        if (static_cast<unsigned char>(c) < 0x20 || c == '\x7f' || c == '\xFF')
            return true;
    }
    return false;
}

// The filter file as it is, open for reading, with its permissions; not open when there is none.
File OpenRules(const std::string& path, unsigned& permissions)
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
    if (!file.isOpen())
        throw InOutError(file.error());
    return file;
}

// Why a copy of the old file with the filter after it was given up.
struct CopyFailure {
    unsigned readError = 0; // reading the old file, a Windows error number
    bool damaged = false;   // the old file takes no filter
    bool unwritable = false; // the address has no form in a filter
};

// Writes the old file's bytes a piece at a time, then the filter, following the bytes to know
// what the filter needs after them; memory stays the same whatever the file's size.
int CopyWithFilter(File& rules, std::string_view address, const platform::files::WritePiece& write,
                   CopyFailure& failure)
{
    FilterFileEnd end;
    if (rules.isOpen()) {
        const auto buffer = std::make_unique_for_overwrite<char[]>(kPiece);
        for (std::int64_t offset = 0;;) {
            std::size_t got = 0;
            if (!rules.ReadAt(offset, kPiece, buffer.get(), got)) {
                failure.readError = rules.error();
                return EIO;
            }
            const std::string_view piece(buffer.get(), got);
            end.Read(piece);
            if (int error = piece.empty() ? 0 : write(piece))
                return error;
            if (got < kPiece)
                break;
            offset += static_cast<std::int64_t>(got);
        }
    }
    const std::optional<std::string> addition = end.Addition(address);
    if (!addition) {
        (end.TakesAFilter() ? failure.unwritable : failure.damaged) = true;
        return EINVAL;
    }
    return write(*addition);
}

} // namespace

void AddThunderbirdRule(const std::string& folder, const BanAddress& ban, const FileFound& fileFound)
{
    const std::string& address = ban.Text();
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

    const std::string path = hostFolder + "/" + std::string(kThunderbirdRuleFile);
    platform::files::FolderLock lock(hostFolder, platform::files::kLockWait);
    if (!lock.Held()) {
        const unsigned error = platform::files::FileErrorFromErrno(lock.Error());
        if (error == platform::files::kSharingViolation)
            throw FileInUse(path);
        throw InOutError(error);
    }
    unsigned permissions = kNewFilePermissions;
    File rules = OpenRules(path, permissions);
    CopyFailure failure;
    const int failed = platform::files::WriteAtomically(
        path, [&](const platform::files::WritePiece& write) { return CopyWithFilter(rules, address, write, failure); },
        permissions);
    if (failure.readError)
        throw InOutError(failure.readError);
    if (failure.damaged)
        throw platform::Error(kDamaged);
    if (failure.unwritable)
        throw platform::Error(kTrailingBackslash);
    if (failed)
        throw InOutError(platform::files::FileErrorFromErrno(failed));
}

} // namespace gorvane::rules
