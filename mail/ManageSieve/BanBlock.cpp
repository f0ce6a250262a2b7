#include "mail/ManageSieve/BanBlock.h"

#include "mime/HeaderWord.h"
#include "platform/ansi/TextCase.h"
#include "platform/ansi/Utf8.h"

#include <algorithm>
#include <cstring>

namespace mail::sieve {
namespace {

struct Span {
    std::size_t begin = std::string::npos; // the first byte of the begin line
    std::size_t end = std::string::npos;   // past the end line and its line end
    bool Found() const { return begin != std::string::npos; }
};

// The start of the line that is exactly `line`, from `from` on; npos when there is none.
std::size_t FindLine(const std::string& script, const char* line, std::size_t from)
{
    const std::size_t length = std::strlen(line);
    for (std::size_t at = script.find(line, from); at != std::string::npos; at = script.find(line, at + 1)) {
        const bool startsLine = at == 0 || script[at - 1] == '\n';
        const std::size_t after = at + length;
        const bool endsLine = after == script.size() || script[after] == '\n' ||
                              (script[after] == '\r' && after + 1 < script.size() && script[after + 1] == '\n');
        if (startsLine && endsLine)
            return at;
    }
    return std::string::npos;
}

std::size_t PastLineEnd(const std::string& script, std::size_t at)
{
    const std::size_t newline = script.find('\n', at);
    return newline == std::string::npos ? script.size() : newline + 1;
}

Span FindBlock(const std::string& script)
{
    const std::size_t begin = FindLine(script, kBlockBegin, 0);
    if (begin == std::string::npos)
        return {};
    const std::size_t end = FindLine(script, kBlockEnd, begin);
    if (end == std::string::npos)
        return {};
    return {begin, PastLineEnd(script, end)};
}

// Reads the quoted string at `at` (its opening quote) as Sieve does: a backslash takes the next
// character as it is. Returns the position past the closing quote, npos when it never closes.
std::size_t ReadQuoted(const std::string& text, std::size_t at, std::string& value)
{
    value.clear();
    for (std::size_t i = at + 1; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 1 < text.size()) {
            value.push_back(text[++i]);
        } else if (text[i] == '"') {
            return i + 1;
        } else {
            value.push_back(text[i]);
        }
    }
    return std::string::npos;
}

// Past a multi-line string ("text:" up to a line holding a lone "."), from just after "text:".
std::size_t SkipMultiLine(const std::string& script, std::size_t at)
{
    for (std::size_t line = PastLineEnd(script, at); line < script.size(); line = PastLineEnd(script, line)) {
        if (script.compare(line, 3, ".\r\n") == 0 || script.compare(line, 2, ".\n") == 0)
            return PastLineEnd(script, line);
    }
    return script.size();
}

bool IsIdentifierChar(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// Past white space and comments of both kinds.
std::size_t SkipBlank(const std::string& script, std::size_t at)
{
    while (at < script.size()) {
        const char c = script[at];
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            ++at;
        } else if (c == '#') {
            at = PastLineEnd(script, at);
        } else if (script.compare(at, 2, "/*") == 0) {
            const std::size_t close = script.find("*/", at + 2);
            at = close == std::string::npos ? script.size() : close + 2;
        } else {
            break;
        }
    }
    return at;
}

// Past the ";" that ends the command starting at `at`; npos when it never ends.
std::size_t SkipCommand(const std::string& script, std::size_t at)
{
    std::string ignored;
    while (at < script.size()) {
        at = SkipBlank(script, at);
        if (at >= script.size())
            break;
        if (script[at] == ';')
            return at + 1;
        if (script[at] == '"') {
            at = ReadQuoted(script, at, ignored);
            if (at == std::string::npos)
                return at;
        } else if (script.compare(at, 5, "text:") == 0) {
            at = SkipMultiLine(script, at + 5);
        } else {
            ++at;
        }
    }
    return std::string::npos;
}

// Where the block goes: after the leading require commands, and after the rest of the last
// one's line when that holds nothing but blanks or a comment.
std::size_t BlockPlace(const std::string& script)
{
    std::size_t place = 0;
    for (std::size_t at = SkipBlank(script, 0); at < script.size(); at = SkipBlank(script, place)) {
        std::size_t word = at;
        while (word < script.size() && IsIdentifierChar(script[word]))
            ++word;
        if (platform::ansi::AsciiLower(script.substr(at, word - at)) != "require")
            break;
        const std::size_t end = SkipCommand(script, word);
        if (end == std::string::npos)
            break; // not a whole command: leave the user's text as it is and go first
        place = end;
    }
    if (place == 0)
        return 0;
    std::size_t rest = place;
    while (rest < script.size() && (script[rest] == ' ' || script[rest] == '\t'))
        ++rest;
    if (rest == script.size() || script[rest] == '\r' || script[rest] == '\n' || script[rest] == '#')
        place = PastLineEnd(script, rest);
    return std::min(place, script.size());
}

std::string LineEnd(const std::string& script)
{
    // A script keeps its own line ends; Sieve's own are CR LF.
    if (script.find('\n') != std::string::npos && script.find("\r\n") == std::string::npos)
        return "\n";
    return "\r\n";
}

std::string BlockText(const std::vector<std::string>& addresses, const std::string& eol)
{
    std::string list;
    for (const std::string& address : addresses)
        list += (list.empty() ? "" : ", ") + SieveQuoted(address);
    return std::string(kBlockBegin) + eol + "if address :is \"from\" [" + list + "] {" + eol + "    discard;" + eol +
           "    stop;" + eol + "}" + eol + kBlockEnd + eol;
}

bool Listed(const std::vector<std::string>& addresses, const std::string& address)
{
    const std::string folded = platform::ansi::AsciiLower(address);
    return std::any_of(addresses.begin(), addresses.end(),
                       [&](const std::string& known) { return platform::ansi::AsciiLower(known) == folded; });
}

} // namespace

std::string SieveQuoted(const std::string& text)
{
    // A script's strings escape as a mail header's quoted-strings do.
    return mime::QuotedString(text);
}

std::string AddressProblem(const std::string& address)
{
    if (address.empty())
        return "The address is empty";
    if (!platform::ansi::IsUtf8(address))
        return "The address is not UTF-8 text";
    for (const char c : address) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F)
            return "The address holds a control character";
    }
    return {};
}

std::vector<std::string> BannedAddresses(const std::string& script)
{
    const Span block = FindBlock(script);
    std::vector<std::string> addresses;
    if (!block.Found())
        return addresses;
    // The block is the program's own: after the header name "from", its strings are addresses.
    const std::string text = script.substr(block.begin, block.end - block.begin);
    std::string value;
    bool headerSeen = false;
    for (std::size_t at = text.find('"'); at != std::string::npos; at = text.find('"', at)) {
        at = ReadQuoted(text, at, value);
        if (at == std::string::npos)
            break;
        if (!headerSeen && value == "from")
            headerSeen = true;
        else if (!Listed(addresses, value))
            addresses.push_back(value);
    }
    return addresses;
}

BanEdit AddToBlock(const std::string& script, const std::vector<std::string>& addresses)
{
    BanEdit edit;
    std::vector<std::string> banned = BannedAddresses(script);
    for (const std::string& address : addresses) {
        if (Listed(banned, address))
            continue;
        banned.push_back(address);
        edit.added.push_back(address);
    }
    if (edit.added.empty()) {
        edit.script = script;
        return edit;
    }
    std::string rest = script;
    if (const Span old = FindBlock(script); old.Found())
        rest.erase(old.begin, old.end - old.begin);
    const std::size_t place = BlockPlace(rest);
    const std::string eol = LineEnd(script);
    std::string block = BlockText(banned, eol);
    if (place > 0 && rest[place - 1] != '\n')
        block = eol + block;
    edit.script = rest.substr(0, place) + block + rest.substr(place);
    return edit;
}

} // namespace mail::sieve
