#include "app/rules/RuleBans.h"

#include "app/rules/RuleFileAccess.h"
#include "app/rules/RuleFileBans.h"
#include "platform/error/Error.h"
#include "platform/files/File.h"
#include "platform/files/WinPath.h"

#include <algorithm>

namespace gorvane::rules {
namespace {

using platform::files::File;

struct Kind {
    const RuleFile& file;
    std::vector<FoundBan> (*bansIn)(std::string_view content);
    bool (*same)(std::string_view found, std::string_view address);
};

const Kind kPegasus = {kPegasusFile, PegasusBansIn, SamePegasusBan};
const Kind kEudora = {kEudoraFile, EudoraBansIn, SameTextBan};
const Kind kNetscape = {kNetscapeFile, NetscapeBansIn, SameTextBan};

std::vector<FoundBan> ListBans(const std::string& directory, const Kind& kind)
{
    const std::string path = directory + kind.file.suffix;
    if (!platform::files::FileExists(path))
        return {};
    File file = OpenForReading(path, kind.file);
    std::string content;
    if (!file.ReadAll(content, kMostRuleFileBytes))
        ThrowFileError(file, path, kind.file);
    return kind.bansIn(content);
}

RulesRemoved RemoveBans(const std::string& directory, const std::vector<std::string>& addresses,
                        const FileFound& fileFound, const Kind& kind)
{
    RulesRemoved result{directory + kind.file.suffix, {}};
    if (!platform::files::FileExists(result.path))
        return result;
    if (fileFound)
        fileFound();
    File file = OpenForChange(result.path, kind.file);
    const std::string content = ReadWhole(file, result.path, kind.file);

    // What follows the first ban taken out, without it and the others.
    std::string kept;
    std::size_t at = 0;
    for (const FoundBan& ban : kind.bansIn(content)) {
        if (std::ranges::none_of(addresses, [&](const std::string& address) { return kind.same(ban.address, address); }))
            continue;
        const auto start = static_cast<std::size_t>(ban.start);
        if (result.removed.empty())
            at = start;
        kept.append(content, at, start - at);
        at = start + static_cast<std::size_t>(ban.size);
        result.removed.push_back(ban);
    }
    if (result.removed.empty())
        return result;
    kept.append(content, at);
    if (!file.ReplaceTail(result.removed.front().start, kept)) {
        if (kind.file.text || file.error() == platform::files::kSharingViolation)
            ThrowFileError(file, result.path, kind.file);
        throw platform::Error("Cannot create file " + result.path);
    }
    // The change is on the disk: a failing close can no longer take it back.
    file.Close();
    return result;
}

} // namespace

std::vector<FoundBan> ListPegasusBans(const std::string& directory)
{
    return ListBans(directory, kPegasus);
}

std::vector<FoundBan> ListEudoraBans(const std::string& directory)
{
    return ListBans(directory, kEudora);
}

std::vector<FoundBan> ListNetscapeBans(const std::string& directory)
{
    return ListBans(directory, kNetscape);
}

RulesRemoved RemovePegasusBans(const std::string& directory, const std::vector<std::string>& addresses,
                               const FileFound& fileFound)
{
    return RemoveBans(directory, addresses, fileFound, kPegasus);
}

RulesRemoved RemoveEudoraBans(const std::string& directory, const std::vector<std::string>& addresses,
                              const FileFound& fileFound)
{
    return RemoveBans(directory, addresses, fileFound, kEudora);
}

RulesRemoved RemoveNetscapeBans(const std::string& directory, const std::vector<std::string>& addresses,
                                const FileFound& fileFound)
{
    return RemoveBans(directory, addresses, fileFound, kNetscape);
}

} // namespace gorvane::rules
