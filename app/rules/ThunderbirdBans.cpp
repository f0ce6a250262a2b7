/*
 * Finds and removes ban filters by reading an account's filter file in pieces, so the whole file
 * is never held in memory. Listing is one pass that feeds each piece to a FilterFileBans. Removal
 * makes two passes over the same open file: the first collects the filters' byte ranges and counts
 * the bytes, the second copies what lies outside those ranges into an atomic replacement. The
 * second pass relies on the offsets of the first, so it compares the byte counts before the
 * replacement may succeed.
 */
#include "app/rules/ThunderbirdBans.h"

#include "app/rules/FileInUse.h"
#include "app/rules/FilterFileBans.h"
#include "app/rules/InOutError.h"
#include "app/rules/ThunderbirdAccount.h"
#include "app/rules/ThunderbirdFilter.h"
#include "platform/files/AtomicWrite.h"
#include "platform/files/File.h"
#include "platform/files/FolderLock.h"
#include "platform/files/LockWait.h"
#include "platform/files/WinPath.h"

#include <algorithm>
#include <cerrno>
#include <functional>
#include <memory>

namespace gorvane::rules {
namespace {

using platform::files::File;

// Hands the file's bytes to `take` a piece at a time, with the offset of each: 0, or what
// `take` failed with; EIO when a read fails, its Windows error number in readError.
int ReadPieces(File& file, unsigned& readError, const std::function<int(std::int64_t, std::string_view)>& take)
{
    const auto buffer = std::make_unique_for_overwrite<char[]>(kFilterFilePiece);
    for (std::int64_t offset = 0;;) {
        std::size_t got = 0;
        if (!file.ReadAt(offset, kFilterFilePiece, buffer.get(), got)) {
            readError = file.error();
            return EIO;
        }
        // A read of zero bytes is the end of the file. Short reads are fine, since the offset
        // moves on by what was really read.
        if (got == 0)
            return 0;
        // readError stays as it was here, so the caller can tell its own failure from a failed
        // read.
        if (int error = take(offset, std::string_view(buffer.get(), got)))
            return error;
        offset += static_cast<std::int64_t>(got);
    }
}

// The filters in an open file, and how many bytes it held when they were looked for.
std::vector<FoundBan> BansIn(File& file, std::int64_t& size)
{
    FilterFileBans bans;
    unsigned readError = 0;
    size = 0;
    // The result can be ignored: this callback always returns 0, so only a failed read ends the
    // pass early, and that sets readError.
    ReadPieces(file, readError, [&](std::int64_t, std::string_view piece) {
        bans.Read(piece);
        size += static_cast<std::int64_t>(piece.size());
        return 0;
    });
    if (readError)
        throw InOutError(readError);
    return bans.Found();
}

} // namespace

std::vector<FoundBan> ListThunderbirdBans(const std::string& folder)
{
    if (folder.empty())
        return {};
    const std::string path = platform::files::HostPath(folder + "\\" + std::string(kThunderbirdRuleFile));
    if (path.empty() || !platform::files::FileExists(path))
        return {};
    File file = File::Open(path, File::Access::Read, File::Share::Read, platform::files::kLockWait);
    if (!file.isOpen()) {
        if (file.error() == platform::files::kSharingViolation)
            throw FileInUse(path);
        throw InOutError(file.error());
    }
    std::int64_t size = 0;
    return BansIn(file, size);
}

RulesRemoved RemoveThunderbirdBans(const std::string& folder, const std::vector<std::string>& addresses,
                                   const FileFound& fileFound)
{
    const std::string hostFolder = AccountFolder(folder);
    RefuseWhileThunderbirdRuns(hostFolder);
    if (fileFound)
        fileFound();

    RulesRemoved result{hostFolder + "/" + std::string(kThunderbirdRuleFile), {}};
    // Taken before the file is opened and held until the function returns, so both passes and the
    // replacement happen under one lock.
    platform::files::FolderLock lock(hostFolder, platform::files::kLockWait);
    ThrowUnlessHeld(lock, result.path);
    unsigned permissions = kNewFilterFilePermissions;
    File rules = OpenFilterFile(result.path, permissions);
    if (!rules.isOpen())
        return result;
    std::int64_t size = 0;
    // Keeps the order in which the filters were found, which the copy below needs, as it only
    // steps forward through them. A filter that matches several addresses is added once.
    for (const FoundBan& ban : BansIn(rules, size)) {
        if (std::ranges::any_of(addresses, [&](const std::string& address) { return SameThunderbirdBan(ban.address, address); }))
            result.removed.push_back(ban);
    }
    if (result.removed.empty())
        return result;

    // The file again, without the filters' bytes. The account folder is held and no
    // Thunderbird runs on it, so nothing else writes it meanwhile; a file that changed anyway
    // is another program's, and is left to it.
    unsigned readError = 0;
    bool changed = false;
    const int failed = platform::files::WriteAtomically(
        result.path,
        [&](const platform::files::WritePiece& write) {
            auto next = result.removed.begin();
            std::int64_t copied = 0;
            const int error = ReadPieces(rules, readError, [&](std::int64_t offset, std::string_view piece) {
                copied = offset + static_cast<std::int64_t>(piece.size());
                // With a filter at 40 of size 30 and a piece covering 0 to 100, this writes 0 to
                // 40, jumps to 70 and writes 70 to 100. If the piece ends at 60 instead, the
                // filter stays current and the next piece skips 60 to 70.
                for (std::int64_t at = offset; at < copied;) {
                    while (next != result.removed.end() && next->start + next->size <= at)
                        ++next;
                    const std::int64_t until = next == result.removed.end() ? copied : std::min(copied, next->start);
                    if (until > at) {
                        if (int failed = write(piece.substr(static_cast<std::size_t>(at - offset),
                                                            static_cast<std::size_t>(until - at))))
                            return failed;
                        at = until;
                    } else {
                        // `next` is a filter here, not the end, and it ends beyond `at`, so the
                        // loop always advances.
                        at = std::min(copied, next->start + next->size);
                    }
                }
                return 0;
            });
            if (!error && copied != size) {
                changed = true;
                return EAGAIN;
            }
            return error;
        },
        permissions);
    // Checked before `failed`, which would hold only the general EIO or EAGAIN for these two
    // cases.
    if (readError)
        throw InOutError(readError);
    if (changed)
        throw FileInUse(result.path);
    if (failed)
        throw InOutError(platform::files::FileErrorFromErrno(failed));
    return result;
}

} // namespace gorvane::rules
