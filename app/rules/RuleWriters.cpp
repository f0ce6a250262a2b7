#include "app/rules/RuleWriters.h"

#include "app/rules/FileInUse.h"
#include "app/rules/InOutError.h"
#include "app/rules/RuleFormats.h"
#include "platform/error/Error.h"
#include "platform/files/File.h"
#include "platform/files/LockWait.h"
#include "platform/files/WinPath.h"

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

struct RuleFile {
    const char* suffix;    // appended to the client's folder as it stands
    const char* shownName; // named in the wrong-folder message
};

constexpr RuleFile kPegasusFile = {"\\mail\\Winrules.pmq", "\\mail\\Winrules.pmq"};
constexpr RuleFile kEudoraFile = {"\\filters.pce", "filters.pce"};
constexpr RuleFile kNetscapeFile = {"\\Mail\\rules.dat", "\\Mail\\rules.dat"};

std::string FindRuleFile(const std::string& directory, const RuleFile& kind, const FileFound& fileFound)
{
    std::string path = directory + kind.suffix;
    if (!platform::files::FileExists(path)) {
        throw platform::Error(std::string("I think you have selected the wrong directory. I couldn't find ") +
                              kind.shownName + " in it");
    }
    if (fileFound)
        fileFound();
    return path;
}

// The record is appended in place, so links to the file, its other names and other programs'
// handles on it all keep seeing the rules; a failure, or a kill that the next writer mends,
// cuts it back to the rules it had. Its
// content before the record is never read: the rules are the mail client's business.
void AppendPegasusRecord(const std::string& path, const std::string& record)
{
    File file = File::Open(path, File::Access::ReadWrite, File::Share::None, platform::files::kLockWait);
    if (!file.isOpen()) {
        if (file.error() == platform::files::kSharingViolation)
            throw FileInUse(path);
        // Only a file that can be read and not written is one that can't be created anew; a
        // file in use is one that can't be opened, even if it is free again by now.
        bool readOnly = file.error() == platform::files::kAccessDenied &&
                        File::Open(path, File::Access::Read, File::Share::None).isOpen();
        throw platform::Error((readOnly ? "Cannot create file " : "Cannot open file ") + path);
    }
    if (!file.AppendAsOneChange(record))
        throw platform::Error("Cannot create file " + path);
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

// A lock that another program takes on the file while the block is written is that program's
// use of the file as much as one it held at the start.
[[noreturn]] void ThrowTextFileError(const File& file, const std::string& path)
{
    if (file.error() == platform::files::kSharingViolation)
        throw FileInUse(path);
    throw InOutError(file.error());
}

// The block replaces the closing end-of-file marks, if any, as one change: a failure, or a
// kill that the next writer mends, takes back all of it and puts the marks back, so that no
// torn line is left for the next rule to be glued to. A mark with anything after it stays
// where it is, with all that follows; the block goes after the last byte, and the caller
// learns where the first mark stands. What a program that takes no lock adds while the file
// is looked through is kept: without closing marks nothing is cut, and closing marks are cut
// only once a look found the file ending where it did when the look began.
RuleAdded AppendTextBlock(const std::string& path, const std::vector<std::string>& lines)
{
    File file = File::Open(path, File::Access::ReadWrite, File::Share::Read, platform::files::kLockWait);
    if (!file.isOpen())
        ThrowTextFileError(file, path);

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
    AppendPegasusRecord(path, PegasusRecord(bytes));
    // The record's bytes are binary: a byte 26 among the rules is no mark.
    return {path, std::nullopt};
}

RuleAdded AddEudoraRule(const std::string& directory, const BanAddress& address, const FileFound& fileFound)
{
    const std::string& bytes = address.Windows1252();
    std::string path = FindRuleFile(directory, kEudoraFile, fileFound);
    return AppendTextBlock(path, EudoraBlock(bytes));
}

RuleAdded AddNetscapeRule(const std::string& directory, const BanAddress& address, const FileFound& fileFound)
{
    const std::string& bytes = address.Windows1252();
    std::string path = FindRuleFile(directory, kNetscapeFile, fileFound);
    return AppendTextBlock(path, NetscapeBlock(bytes));
}

} // namespace gorvane::rules
