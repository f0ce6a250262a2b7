#include "app/rules/BanAddress.h"

#include "platform/ansi/Ansi.h"
#include "platform/ansi/Utf8.h"
#include "platform/error/Error.h"

#include <cstdio>

namespace gorvane::rules {
namespace {

bool IsSpaceAround(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::string_view Trimmed(std::string_view text)
{
    while (!text.empty() && IsSpaceAround(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsSpaceAround(text.back()))
        text.remove_suffix(1);
    return text;
}

std::string CodeOf(char32_t code)
{
    char text[16];
    std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(code));
    return text;
}

// A character as a message names it: itself and its code, which shows even when it can't be seen.
std::string NamedCharacter(std::string_view text, std::size_t at, std::size_t length)
{
    return "\"" + std::string(text.substr(at, length)) + "\" (" + CodeOf(platform::ansi::DecodeUtf8(text, at, length)) + ")";
}

// C0 and C1 controls, DEL, and the line and paragraph separators: any of them would end a
// line or a value in some reader, or hide what the rule holds.
bool IsControl(char32_t code)
{
    return code < 0x20 || (code >= 0x7F && code <= 0x9F) || code == 0x2028 || code == 0x2029;
}

bool HasSpace(std::string_view text)
{
    return text.find(' ') != std::string_view::npos;
}

// A host name with at least one dot between labels: "bad.example", not ".example" or "a..b".
bool IsDomain(std::string_view text)
{
    return !text.empty() && text.find('.') != std::string_view::npos && text.front() != '.' && text.back() != '.' &&
           text.find("..") == std::string_view::npos && text.find('@') == std::string_view::npos && !HasSpace(text);
}

BanCheck Refused(BanRefusal refusal, std::string detail = {})
{
    BanCheck check;
    check.refusal = refusal;
    check.detail = std::move(detail);
    return check;
}

bool TakesWindows1252(BanClient client)
{
    return client == BanClient::Pegasus || client == BanClient::Eudora || client == BanClient::Netscape;
}

} // namespace

std::string BanAddress::Domain() const
{
    return kind_ == BanKind::Domain ? text_.substr(1) : std::string();
}

const std::string& BanAddress::Windows1252() const
{
    if (!windows1252_)
        throw platform::Error("This ban was checked for a mail client whose rules are UTF-8, so no rule was written");
    return *windows1252_;
}

BanCheck CheckBan(std::string_view typed, BanClient client)
{
    const std::string_view text = Trimmed(typed);
    if (text.empty())
        return Refused(BanRefusal::Empty);
    if (!platform::ansi::IsUtf8(text)) {
        for (std::size_t at = 0;; at += platform::ansi::Utf8SequenceLength(text, at)) {
            if (platform::ansi::Utf8SequenceLength(text, at) == 0) {
                char byte[16];
                std::snprintf(byte, sizeof byte, "byte 0x%02X", static_cast<unsigned char>(text[at]));
                return Refused(BanRefusal::NotUtf8, byte);
            }
        }
    }
    std::size_t characters = 0;
    for (std::size_t at = 0; at < text.size(); ++characters) {
        const std::size_t length = platform::ansi::Utf8SequenceLength(text, at);
        const char32_t code = platform::ansi::DecodeUtf8(text, at, length);
        if (IsControl(code))
            return Refused(BanRefusal::ControlCharacter, CodeOf(code));
        if (code == '"')
            return Refused(BanRefusal::Quote, NamedCharacter(text, at, length));
        at += length;
    }

    BanAddress ban;
    ban.client_ = client;
    const std::size_t at = text.find('@');
    if (at != std::string_view::npos && at > 0 && !HasSpace(text.substr(0, at)) && IsDomain(text.substr(at + 1))) {
        ban.kind_ = BanKind::Address;
        ban.text_ = text;
    } else if (at == 0 && IsDomain(text.substr(1))) {
        ban.kind_ = BanKind::Domain;
        ban.text_ = text;
    } else if (at == std::string_view::npos && IsDomain(text)) {
        // Every format's rule is a "contains" test (the Sieve block aside): "@" keeps it from
        // catching "notbad.example".
        ban.kind_ = BanKind::Domain;
        ban.text_ = "@" + std::string(text);
        ++characters;
    } else {
        ban.kind_ = BanKind::Text;
        ban.text_ = text;
    }

    if (characters > kMaxBanCharacters)
        return Refused(BanRefusal::TooLong, std::to_string(characters));
    if (TakesWindows1252(client)) {
        ban.windows1252_ = platform::ansi::FromUtf8(ban.text_);
        if (!ban.windows1252_) {
            const std::string lacking = platform::ansi::FirstLacking(ban.text_);
            return Refused(BanRefusal::NotInCodePage, NamedCharacter(lacking, 0, lacking.size()));
        }
    }
    switch (client) {
    case BanClient::Pegasus:
        if (characters > kMaxPegasusBanCharacters)
            return Refused(BanRefusal::TooLongForPegasus, std::to_string(characters));
        break;
    case BanClient::Netscape:
        if (const auto separator = ban.text_.find_first_of("),"); separator != std::string::npos)
            return Refused(BanRefusal::NetscapeSeparator, NamedCharacter(ban.text_, separator, 1));
        // Its reader takes `\"` for a quote within the value and `\\` for one backslash, and the
        // format has no escape of its own: the rule would read as another address, or its value
        // would run on over the lines after it.
        if (ban.text_.find('\\') != std::string::npos)
            return Refused(BanRefusal::NetscapeBackslash);
        break;
    case BanClient::Thunderbird: {
        // A backslash takes the character after it as it stands, so only an odd run at the end
        // leaves the closing quote escaped.
        std::size_t run = 0;
        while (run < ban.text_.size() && ban.text_[ban.text_.size() - 1 - run] == '\\')
            ++run;
        if (run % 2 == 1)
            return Refused(BanRefusal::TrailingBackslash);
        break;
    }
    case BanClient::Sieve:
        // `address :is "from"` matches whole addresses: a domain or a word would match no sender.
        if (ban.kind_ != BanKind::Address)
            return Refused(BanRefusal::SieveNeedsAddress);
        break;
    case BanClient::Eudora:
        break;
    }
    BanCheck check;
    check.ban = std::move(ban);
    return check;
}

} // namespace gorvane::rules
