#include "app/rules/RuleWriters.h"

#include "app/rules/AlreadyBanned.h"
#include "app/rules/FileInUse.h"
#include "app/rules/RuleFileAccess.h"
#include "app/rules/RuleFileBans.h"
#include "app/rules/RuleFileError.h"
#include "app/rules/RuleFormats.h"
#include "platform/error/Error.h"
#include "platform/files/File.h"
#include "platform/files/LockWait.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace gorvane::rules {
namespace {

using platform::files::File;

// The end-of-file mark of old text files. A run of them that ends the file is only padding;
// one with anything after it is content, and readers that stop at it stop there.
constexpr char kEndOfFileMark = 26;
// How much of the file is looked through at a time for marks.
constexpr std::size_t kScanBytes = 65536;

using BansIn = std::vector<FoundBan> (*)(std::string_view content);
using SameBan = bool (*)(std::string_view found, std::string_view address);

// A second ban for an address changes nothing but the file's length, so an address that the
// file holds a ban of Gorvane's for already, as the client compares, is refused before any
// byte is written.
void RefuseBanned(File& file, const std::string& path, const RuleFile& kind, const std::string& address, BansIn bansIn,
                  SameBan same)
{
    std::string content;
    if (!file.ReadAll(content, kMostRuleFileBytes))
        ThrowFileError(file, path, kind);
    for (const FoundBan& ban : bansIn(content)) {
        if (same(ban.address, address))
            throw AlreadyBanned(ban.address, path);
    }
}

// The record is appended in place, so links to the file, its other names and other programs'
// handles on it all keep seeing the rules; a failure, or a kill that the next writer mends,
// cuts it back to the rules it had. The content before it is read only for Gorvane's own
// records (RuleFileBans.h): the other rules are the mail client's business.
void AppendPegasusRecord(const std::string& path, const std::string& address, const std::string& record)
{
    File file = OpenForChange(path, kPegasusFile);
    RefuseBanned(file, path, kPegasusFile, address, PegasusBansIn, SamePegasusBan);
    if (!file.AppendAsOneChange(record))
        throw RuleFileError(RuleFileError::Failure::CannotCreate, "Cannot create file " + path, path);
    // The record is on the disk: a failing close can no longer take it back.
    file.Close();
}

// Where the run of end-of-file marks that ends the file starts: the size when it ends in
// anything else, 0 when it holds marks only.
bool StartOfClosingMarks(File& file, std::int64_t size, std::int64_t& start)
{
    std::string chunk;
    for (start = size; start > 0;) {
        const std::int64_t from = std::max<std::int64_t>(0, start - static_cast<std::int64_t>(kScanBytes));
        if (!file.ReadAt(from, static_cast<std::size_t>(start - from), chunk))
            return false;
        const auto last = chunk.find_last_not_of(kEndOfFileMark);
        if (last != std::string::npos) {
            start = from + static_cast<std::int64_t>(last) + 1;
            return true;
        }
        start = from;
    }
    return true;
}

// The first end-of-file mark before `end`, if there is one.
bool FirstMarkBefore(File& file, std::int64_t end, std::optional<std::int64_t>& mark)
{
    mark.reset();
    std::string chunk;
    for (std::int64_t from = 0; from < end; from += static_cast<std::int64_t>(chunk.size())) {
        const auto count = static_cast<std::size_t>(std::min<std::int64_t>(end - from, kScanBytes));
        if (!file.ReadAt(from, count, chunk))
            return false;
        if (chunk.empty())
            return true;
        if (const auto at = chunk.find(kEndOfFileMark); at != std::string::npos) {
            mark = from + static_cast<std::int64_t>(at);
            return true;
        }
    }
    return true;
}

[[noreturn]] void ThrowTextFileError(const File& file, const std::string& path)
{
    ThrowFileError(file, path, kEudoraFile);
}

// The block replaces the closing end-of-file marks, if any, as one change: a failure, or a
// kill that the next writer mends, takes back all of it and puts the marks back, so that no
// torn line is left for the next rule to be glued to. A mark with anything after it stays
// where it is, with all that follows; the block goes after the last byte, and the caller
// learns where the first mark stands. What a program that takes no lock adds while the file
// is looked through is kept: without closing marks nothing is cut, and closing marks are cut
// only once a look found the file ending where it did when the look began.
RuleAdded AppendTextBlock(const std::string& path, const RuleFile& kind, const std::string& address,
                          const std::vector<std::string>& lines, BansIn bansIn)
{
    File file = OpenForChange(path, kind);
    RefuseBanned(file, path, kind, address, bansIn, SameTextBan);

    RuleAdded added{path, std::nullopt};
    std::int64_t size = 0;
    std::int64_t start = 0;
    bool stood = false;
    platform::files::RetryWhileLocked(platform::files::kLockWait, [&] {
        std::int64_t after = 0;
        if (!file.Size(size) || !StartOfClosingMarks(file, size, start) ||
            !FirstMarkBefore(file, start, added.endOfFileMark) || !file.Size(after))
            ThrowTextFileError(file, path);
        stood = start == size || after == size;
        return stood;
    });
    if (!stood)
        throw FileInUse(path);

    std::string block;
    for (const std::string& line : lines)
        block += line + "\r\n";
    if (!(start == size ? file.AppendAsOneChange(block) : file.ReplaceTail(start, block)))
        ThrowTextFileError(file, path);
    // The block is on the disk: a failing close can no longer take it back.
    file.Close();
    return added;
}

} // namespace

RuleAdded AddPegasusRule(const std::string& directory, const BanAddress& address, const FileFound& fileFound)
{
    const std::string& bytes = address.Windows1252();
    std::string path = FindRuleFile(directory, kPegasusFile, fileFound);
    AppendPegasusRecord(path, address.Text(), PegasusRecord(bytes));
    // The record's bytes are binary: a byte 26 among the rules is no mark.
    return {path, std::nullopt};
}

RuleAdded AddEudoraRule(const std::string& directory, const BanAddress& address, const FileFound& fileFound)
{
    const std::string& bytes = address.Windows1252();
    std::string path = FindRuleFile(directory, kEudoraFile, fileFound);
    return AppendTextBlock(path, kEudoraFile, address.Text(), EudoraBlock(bytes), EudoraBansIn);
}

RuleAdded AddNetscapeRule(const std::string& directory, const BanAddress& address, const FileFound& fileFound)
{
    const std::string& bytes = address.Windows1252();
    std::string path = FindRuleFile(directory, kNetscapeFile, fileFound);
    return AppendTextBlock(path, kNetscapeFile, address.Text(), NetscapeBlock(bytes), NetscapeBansIn);
}

} // namespace gorvane::rules
