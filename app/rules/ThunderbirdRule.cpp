#include "app/rules/ThunderbirdRule.h"

#include "app/rules/AlreadyBanned.h"
#include "app/rules/FilterFileBans.h"
#include "app/rules/InOutError.h"
#include "app/rules/ThunderbirdAccount.h"
#include "app/rules/ThunderbirdFilter.h"
#include "platform/error/Error.h"
#include "platform/files/AtomicWrite.h"
#include "platform/files/File.h"
#include "platform/files/FolderLock.h"
#include "platform/files/LockWait.h"

#include <cerrno>
#include <memory>
#include <optional>

namespace gorvane::rules {
namespace {

using platform::files::File;

constexpr const char* kTrailingBackslash =
    "Thunderbird can't read a filter for an address that ends in a backslash, so no rule was written";
constexpr const char* kDamaged = "Thunderbird's filter file is damaged: Thunderbird stops reading it before its end, "
                                 "and would never read a filter added there, so no rule was written";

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

// Why a copy of the old file with the filter after it was given up.
struct CopyFailure {
    unsigned readError = 0; // reading the old file, a Windows error number
    bool damaged = false;   // the old file takes no filter
    bool unwritable = false; // the address has no form in a filter
    std::optional<std::string> banned; // the address of a filter of Gorvane's for it already there
};

// Writes the old file's bytes a piece at a time, then the filter, following the bytes to know
// what the filter needs after them and whether a filter of Gorvane's bans the address already;
// memory stays the same whatever the file's size. A second filter for the address would change
// nothing but the file's length, so the copy is given up then, and the file is never replaced.
int CopyWithFilter(File& rules, std::string_view address, const platform::files::WritePiece& write,
                   CopyFailure& failure)
{
    FilterFileEnd end;
    FilterFileBans bans;
    if (rules.isOpen()) {
        const auto buffer = std::make_unique_for_overwrite<char[]>(kFilterFilePiece);
        for (std::int64_t offset = 0;;) {
            std::size_t got = 0;
            if (!rules.ReadAt(offset, kFilterFilePiece, buffer.get(), got)) {
                failure.readError = rules.error();
                return EIO;
            }
            const std::string_view piece(buffer.get(), got);
            end.Read(piece);
            bans.Read(piece);
            if (int error = piece.empty() ? 0 : write(piece))
                return error;
            if (got < kFilterFilePiece)
                break;
            offset += static_cast<std::int64_t>(got);
        }
    }
    for (const FoundBan& ban : bans.Found()) {
        if (SameThunderbirdBan(ban.address, address)) {
            failure.banned = ban.address;
            return EEXIST;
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
    const std::string hostFolder = AccountFolder(folder);
    if (HasControlCharacter(address))
        throw platform::Error("A Thunderbird filter can't hold a line break or another control character, so no rule "
                              "was written");
    if (!ThunderbirdBanFilter(address, kThunderbirdLineEnd))
        throw platform::Error(kTrailingBackslash);
    RefuseWhileThunderbirdRuns(hostFolder);
    if (fileFound)
        fileFound();

    const std::string path = hostFolder + "/" + std::string(kThunderbirdRuleFile);
    platform::files::FolderLock lock(hostFolder, platform::files::kLockWait);
    ThrowUnlessHeld(lock, path);
    unsigned permissions = kNewFilterFilePermissions;
    File rules = OpenFilterFile(path, permissions);
    CopyFailure failure;
    const int failed = platform::files::WriteAtomically(
        path, [&](const platform::files::WritePiece& write) { return CopyWithFilter(rules, address, write, failure); },
        permissions);
    if (failure.readError)
        throw InOutError(failure.readError, path);
    if (failure.banned)
        throw AlreadyBanned(*failure.banned, path);
    if (failure.damaged)
        throw RuleFileError(RuleFileError::Failure::Damaged, kDamaged, path);
    if (failure.unwritable)
        throw platform::Error(kTrailingBackslash);
    if (failed)
        throw InOutError(platform::files::FileErrorFromErrno(failed), path);
}

} // namespace gorvane::rules
