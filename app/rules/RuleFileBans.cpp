#include "app/rules/RuleFileBans.h"

#include "app/rules/RuleFormats.h"
#include "platform/ansi/Ansi.h"
#include "platform/ansi/TextCase.h"

#include <algorithm>
#include <optional>
#include <string>

namespace gorvane::rules {
namespace {

constexpr std::string_view kLineEnd = "\r\n";

// The field of the record that the writer makes for UTF-8 text, or none when the code page
// lacks one of its characters.
std::optional<std::string> PegasusField(std::string_view address)
{
    std::optional<std::string> bytes = platform::ansi::FromUtf8(address);
    if (bytes)
        bytes->resize(std::min(bytes->size(), kPegasusAddressSize));
    return bytes;
}

using Block = std::vector<std::string> (*)(std::string_view address);

// A text block begins with `lead`, the address and `close` on its first line: the address is
// all up to that line's end, and the block is the ban only when all its lines are the ones
// the writer makes for that address.
std::vector<FoundBan> BlocksIn(std::string_view content, std::string_view lead, std::string_view close, Block block)
{
    std::vector<FoundBan> bans;
    for (std::size_t at = content.find(lead); at != std::string_view::npos;) {
        const std::size_t from = at + lead.size();
        const std::size_t end = content.find(kLineEnd, from);
        if (end == std::string_view::npos)
            break;
        const std::string_view address = content.substr(from, std::max(end - from, close.size()) - close.size());
        std::string bytes;
        for (const std::string& line : block(address))
            bytes.append(line).append(kLineEnd);
        if (content.substr(at, bytes.size()) == bytes) {
            bans.push_back({platform::ansi::ToUtf8(address), static_cast<std::int64_t>(at),
                            static_cast<std::int64_t>(bytes.size())});
            at = content.find(lead, at + bytes.size());
        } else {
            at = content.find(lead, at + 1);
        }
    }
    return bans;
}

} // namespace

std::vector<FoundBan> PegasusBansIn(std::string_view content)
{
    static const std::string lead = PegasusRecord("").substr(0, kPegasusRecordSize - kPegasusAddressSize);
    std::vector<FoundBan> bans;
    for (std::size_t at = content.find(lead); at != std::string_view::npos && content.size() - at >= kPegasusRecordSize;) {
        const std::string_view field = content.substr(at + lead.size(), kPegasusAddressSize);
        const std::string_view address = field.substr(0, field.find('\0'));
        // The address, then zero bytes only: what the writer pads its field with.
        const bool ours = !address.empty() && field.find_first_not_of('\0', address.size()) == std::string_view::npos;
        if (ours) {
            bans.push_back({platform::ansi::ToUtf8(address), static_cast<std::int64_t>(at),
                            static_cast<std::int64_t>(kPegasusRecordSize)});
            at = content.find(lead, at + kPegasusRecordSize);
        } else {
            at = content.find(lead, at + 1);
        }
    }
    return bans;
}

std::vector<FoundBan> EudoraBansIn(std::string_view content)
{
    return BlocksIn(content, "rule From:Ban on ", "", EudoraBlock);
}

std::vector<FoundBan> NetscapeBansIn(std::string_view content)
{
    return BlocksIn(content, "name=\"Ban On ", "\"", NetscapeBlock);
}

bool SamePegasusBan(std::string_view found, std::string_view address)
{
    const std::optional<std::string> field = PegasusField(address);
    return field && field == PegasusField(found);
}

bool SameTextBan(std::string_view found, std::string_view address)
{
    return platform::ansi::SameText(found, address);
}

} // namespace gorvane::rules
