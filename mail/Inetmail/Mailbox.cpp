#include "mail/Inetmail/Mailbox.h"

#include "platform/ansi/Utf8.h"

#include <algorithm>
#include <vector>

namespace mail {
namespace {

namespace ansi = platform::ansi;

// RFC 1035 2.3.4: a label of a domain name.
constexpr std::size_t kMostLabel = 63;

bool IsAlpha(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool IsHex(char c)
{
    return IsDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

bool IsAtext(char c)
{
    return IsAlpha(c) || IsDigit(c) || std::string_view("!#$%&'*+-/=?^_`{|}~").find(c) != std::string_view::npos;
}

bool IsAscii(char c)
{
    return static_cast<unsigned char>(c) < 0x80;
}

// Characters that RFC 6531 lets through but that no one could see or type as part of an
// address: C1 controls, spaces, and the invisible marks that reorder or hide text.
bool IsControlOrSpace(char32_t code)
{
    struct Range {
        char32_t first, last;
    };
    constexpr Range kRefused[] = {{0x80, 0xA0},     {0xAD, 0xAD},     {0x1680, 0x1680}, {0x180E, 0x180E},
                                  {0x2000, 0x200B}, {0x200E, 0x200F}, {0x2028, 0x202F}, {0x205F, 0x206F},
                                  {0x3000, 0x3000}, {0xFEFF, 0xFEFF}};
    return std::any_of(std::begin(kRefused), std::end(kRefused),
                       [code](const Range& range) { return code >= range.first && code <= range.last; });
}

// The length of the UTF-8 character beyond ASCII at `at` that a mailbox may hold; 0 for none.
std::size_t NonAsciiLength(std::string_view text, std::size_t at)
{
    const std::size_t length = ansi::Utf8SequenceLength(text, at);
    if (length < 2 || IsControlOrSpace(ansi::DecodeUtf8(text, at, length)))
        return 0;
    return length;
}

// Where the local part that begins the text ends (the "@" after it), or npos.
std::size_t EndOfDotString(std::string_view text)
{
    std::size_t i = 0;
    bool atomStarted = false;
    while (i < text.size()) {
        const char c = text[i];
        if (c == '@' || c == '.') {
            // Every atom holds a character: no leading, trailing or double dot.
            if (!atomStarted)
                return std::string_view::npos;
            if (c == '@')
                return i;
            atomStarted = false;
            ++i;
        } else if (IsAscii(c)) {
            if (!IsAtext(c))
                return std::string_view::npos;
            atomStarted = true;
            ++i;
        } else {
            const std::size_t length = NonAsciiLength(text, i);
            if (length == 0)
                return std::string_view::npos;
            atomStarted = true;
            i += length;
        }
    }
    return std::string_view::npos;
}

std::size_t EndOfQuotedString(std::string_view text)
{
    std::size_t i = 1;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c == '"')
            return i + 1 < text.size() && text[i + 1] == '@' ? i + 1 : std::string_view::npos;
        if (c == '\\') {
            // A backslash makes any printable character or a space plain text.
            if (i + 1 >= text.size() || text[i + 1] < 32 || text[i + 1] > 126)
                return std::string_view::npos;
            i += 2;
        } else if (c >= 32 && c <= 126) {
            ++i;
        } else {
            const std::size_t length = NonAsciiLength(text, i);
            if (length == 0)
                return std::string_view::npos;
            i += length;
        }
    }
    return std::string_view::npos;
}

// sub-domain *("." sub-domain), each label a letter or digit at both ends and hyphens between
// (RFC 5321's Let-dig and Ldh-str), or a U-label of RFC 6531.
bool IsDomain(std::string_view text)
{
    std::size_t start = 0;
    for (;;) {
        const std::size_t dot = text.find('.', start);
        const std::string_view label = text.substr(start, dot == std::string_view::npos ? dot : dot - start);
        if (label.empty() || label.front() == '-' || label.back() == '-')
            return false;
        bool ascii = true;
        for (std::size_t i = 0; i < label.size();) {
            const char c = label[i];
            if (IsAscii(c)) {
                if (!IsAlpha(c) && !IsDigit(c) && c != '-')
                    return false;
                ++i;
            } else {
                const std::size_t length = NonAsciiLength(label, i);
                if (length == 0)
                    return false;
                ascii = false;
                i += length;
            }
        }
        // A U-label's limit is that of its ASCII form, which only IDNA could compute.
        if (ascii && label.size() > kMostLabel)
            return false;
        if (dot == std::string_view::npos)
            return true;
        start = dot + 1;
    }
}

std::vector<std::string_view> Split(std::string_view text, char separator)
{
    std::vector<std::string_view> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(separator, start);
        if (end == std::string_view::npos) {
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, end - start));
        start = end + 1;
    }
}

// Snum 3("." Snum), each Snum one to three digits worth at most 255.
bool IsIpv4(std::string_view text)
{
    const std::vector<std::string_view> parts = Split(text, '.');
    return parts.size() == 4 && std::all_of(parts.begin(), parts.end(), [](std::string_view part) {
               if (part.empty() || part.size() > 3 || !std::all_of(part.begin(), part.end(), IsDigit))
                   return false;
               int value = 0;
               for (const char c : part)
                   value = value * 10 + (c - '0');
               return value <= 255;
           });
}

bool AreHexGroups(const std::vector<std::string_view>& groups)
{
    return std::all_of(groups.begin(), groups.end(), [](std::string_view group) {
        return !group.empty() && group.size() <= 4 && std::all_of(group.begin(), group.end(), IsHex);
    });
}

// RFC 5321's IPv6-addr: eight groups, or fewer around one "::" that stands for at least two;
// the last two may be written as an IPv4 address.
bool IsIpv6(std::string_view text)
{
    const std::size_t gap = text.find("::");
    if (gap != std::string_view::npos && text.find("::", gap + 1) != std::string_view::npos)
        return false;
    std::vector<std::string_view> groups;
    if (gap == std::string_view::npos) {
        groups = Split(text, ':');
    } else {
        for (const std::string_view side : {text.substr(0, gap), text.substr(gap + 2)})
            if (!side.empty())
                for (const std::string_view group : Split(side, ':'))
                    groups.push_back(group);
    }
    if (groups.empty()) // "::" alone
        return gap != std::string_view::npos;
    std::size_t width = groups.size();
    if (groups.back().find('.') != std::string_view::npos) {
        // An IPv4 tail comes after the "::", never before it.
        if (!IsIpv4(groups.back()) || (gap != std::string_view::npos && gap + 2 == text.size()))
            return false;
        groups.pop_back();
        width += 1;
    }
    if (!AreHexGroups(groups))
        return false;
    return gap == std::string_view::npos ? width == 8 : width <= 6;
}

bool IsAddressLiteral(std::string_view text)
{
    if (text.size() < 2 || text.front() != '[' || text.back() != ']')
        return false;
    const std::string_view inside = text.substr(1, text.size() - 2);
    constexpr std::string_view kIpv6Tag = "IPv6:";
    if (inside.size() > kIpv6Tag.size() &&
        std::equal(kIpv6Tag.begin(), kIpv6Tag.end(), inside.begin(),
                   [](char a, char b) { return (a | 0x20) == (b | 0x20); }))
        return IsIpv6(inside.substr(kIpv6Tag.size()));
    return IsIpv4(inside);
}

} // namespace

std::optional<Mailbox> Mailbox::Parse(std::string_view text)
{
    if (text.empty() || text.size() > kMostMailbox)
        return std::nullopt;
    const std::size_t at = text.front() == '"' ? EndOfQuotedString(text) : EndOfDotString(text);
    if (at == std::string_view::npos || at > kMostLocalPart)
        return std::nullopt;
    const std::string_view domain = text.substr(at + 1);
    if (domain.empty() || !(domain.front() == '[' ? IsAddressLiteral(domain) : IsDomain(domain)))
        return std::nullopt;
    const bool utf8 = std::any_of(text.begin(), text.end(), [](char c) { return !IsAscii(c); });
    return Mailbox(text, at, utf8);
}

} // namespace mail
