#include "app/rules/RuleWriters.h"

#include "app/rules/InOutError.h"
#include "app/rules/RuleFormats.h"
#include "platform/error/Error.h"
#include "platform/files/File.h"
#include "platform/files/WinPath.h"

#include <algorithm>
#include <vector>

namespace gorvane::rules {
namespace {

using platform::files::File;

// The end-of-file mark of old text files, looked for in the last bytes only.
constexpr char kEndOfFileMark = 26;
constexpr std::int64_t kEndOfFileWindow = 128;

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

// The rules file is rewritten whole, through a temporary file, so a failure never loses the
// rules that were there.
void AppendPegasusRecord(const std::string& path, const std::string& record)
{
    File file = File::Open(path, File::Access::Read, File::Share::None);
    std::string content;
    if (!file.isOpen() || !file.ReadAll(content))
        throw platform::Error("Cannot open file " + path);
    content += record;
    if (!file.Replace(content))
        throw platform::Error("Cannot create file " + path);
    file.Close();
}

void AppendTextBlock(const std::string& path, const std::vector<std::string>& lines)
{
    File file = File::Open(path, File::Access::ReadWrite, File::Share::Read);
    if (!file.isOpen())
        throw InOutError(file.error());

    std::int64_t size = 0;
    if (!file.Size(size))
        throw InOutError(file.error());
    const std::int64_t tailStart = std::max<std::int64_t>(0, size - kEndOfFileWindow);
    std::string tail;
    if (!file.ReadAt(tailStart, static_cast<std::size_t>(size - tailStart), tail))
        throw InOutError(file.error());
    auto mark = tail.find(kEndOfFileMark);
    if (mark != std::string::npos && !file.Truncate(tailStart + static_cast<std::int64_t>(mark)))
        throw InOutError(file.error());

    // Each line is written and checked on its own: the lines before a failure stay in the file.
    for (const std::string& line : lines) {
        if (!file.Append(line + "\r\n"))
            throw InOutError(file.error());
    }
    if (!file.Close())
        throw InOutError(file.error());
}

} // namespace

void AddPegasusRule(const std::string& directory, const std::string& address, const FileFound& fileFound)
{
    std::string path = FindRuleFile(directory, kPegasusFile, fileFound);
    AppendPegasusRecord(path, PegasusRecord(address));
}

void AddEudoraRule(const std::string& directory, const std::string& address, const FileFound& fileFound)
{
    std::string path = FindRuleFile(directory, kEudoraFile, fileFound);
    AppendTextBlock(path, EudoraBlock(address));
}

void AddNetscapeRule(const std::string& directory, const std::string& address, const FileFound& fileFound)
{
    std::string path = FindRuleFile(directory, kNetscapeFile, fileFound);
    AppendTextBlock(path, NetscapeBlock(address));
}

} // namespace gorvane::rules
