#include "app/rules/FilterFileBans.h"

#include "platform/ansi/TextCase.h"

#include <algorithm>
#include <optional>

namespace gorvane::rules {
namespace {

constexpr std::string_view kNameLead = "name=\"Ban On ";
constexpr std::size_t kFilterLines = 5;

// The address that a name line's quoted value gives, read as Thunderbird reads it; none when
// the line is no name of a ban. A value that reads otherwise than QuotedFilterValue writes it
// makes a filter whose bytes differ from the ban's, so it is never taken for one.
std::optional<std::string> NamedAddress(std::string_view line, std::string& lineEnd)
{
    lineEnd = line.ends_with("\r\n") ? "\r\n" : "\n";
    const std::string_view close = line.ends_with("\r\n") ? "\"\r\n" : "\"\n";
    if (!line.starts_with(kNameLead) || !line.ends_with(close) || line.size() < kNameLead.size() + close.size())
        return std::nullopt;
    const std::string_view quoted = line.substr(kNameLead.size(), line.size() - kNameLead.size() - close.size());
    std::string address;
    for (std::size_t i = 0; i < quoted.size(); ++i) {
        if (quoted[i] == '\\' && i + 1 < quoted.size() && (quoted[i + 1] == '"' || quoted[i + 1] == '\\')) {
            // `\"` is a quote; `\\` is a backslash that takes the next character as it stands.
            const bool quote = quoted[++i] == '"';
            address += quote ? '"' : '\\';
            if (!quote && i + 1 < quoted.size())
                address += quoted[++i];
        } else {
            address += quoted[i];
        }
    }
    return address;
}

} // namespace

void FilterFileBans::Read(std::string_view piece)
{
    while (!piece.empty()) {
        if (!inLine_) {
            inLine_ = true;
            line_.start = offset_;
            line_.bytes.clear();
            line_.atAttribute = reader_.BetweenAttributes();
            // Only a filter's name begins one, and only where Thunderbird begins an attribute.
            dropped_ = held_.empty() && !line_.atAttribute;
        }
        const std::size_t feed = piece.find('\n');
        const std::string_view bytes = piece.substr(0, feed == std::string_view::npos ? piece.size() : feed + 1);
        Take(bytes);
        reader_.Read(bytes);
        offset_ += static_cast<std::int64_t>(bytes.size());
        piece.remove_prefix(bytes.size());
        if (feed != std::string_view::npos)
            EndLine();
    }
}

void FilterFileBans::Take(std::string_view bytes)
{
    if (dropped_)
        return;
    if (line_.bytes.size() + bytes.size() > kMostLineBytes) {
        dropped_ = true;
        line_.bytes.clear();
        return;
    }
    line_.bytes.append(bytes);
    // A line that can't be a filter's name is dropped as soon as its first bytes say so.
    if (held_.empty()) {
        const std::size_t known = std::min(line_.bytes.size(), kNameLead.size());
        if (std::string_view(line_.bytes).substr(0, known) != kNameLead.substr(0, known)) {
            dropped_ = true;
            line_.bytes.clear();
        }
    }
}

void FilterFileBans::EndLine()
{
    inLine_ = false;
    if (dropped_) {
        // No filter of Gorvane's holds this line: none that the lines held begin goes on.
        held_.clear();
        return;
    }
    held_.push_back(std::move(line_));
    line_ = {};
    while (held_.size() == kFilterLines) {
        std::string lineEnd;
        const std::optional<std::string> address = NamedAddress(held_.front().bytes, lineEnd);
        const std::optional<std::string> filter = address ? ThunderbirdBanFilter(*address, lineEnd) : std::nullopt;
        std::string held;
        for (const Line& line : held_)
            held += line.bytes;
        if (filter && held == *filter) {
            found_.push_back({*address, held_.front().start, static_cast<std::int64_t>(held.size())});
            held_.clear();
            return;
        }
        // The next held line that could begin a filter is tried when four more follow it.
        held_.pop_front();
        while (!held_.empty() && !(held_.front().atAttribute && held_.front().bytes.starts_with(kNameLead)))
            held_.pop_front();
    }
}

std::vector<FoundBan> ThunderbirdBansIn(std::string_view content)
{
    FilterFileBans bans;
    bans.Read(content);
    return bans.Found();
}

bool SameThunderbirdBan(std::string_view found, std::string_view address)
{
    return platform::ansi::SameText(found, address);
}

} // namespace gorvane::rules
