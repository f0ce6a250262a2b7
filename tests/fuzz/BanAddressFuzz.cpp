// For any bytes given as a ban: the check either refuses them, or gives a value that each of the
// four rule files takes as exactly one rule more, read back with the text the value holds, which
// is the input as given, trimmed (and "@" before a bare domain). The readers here read each file
// the way its mail client does, as far as a rule's bounds and its address go.
#include "app/rules/BanAddress.h"
#include "app/rules/RuleFormats.h"
#include "app/rules/ThunderbirdFilter.h"
#include "platform/ansi/Ansi.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

using gorvane::rules::BanClient;

void Check(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "ban address: %s\n", what);
        std::abort();
    }
}

std::vector<std::string> Lines(std::string_view text)
{
    std::vector<std::string> lines;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = text.find("\r\n", at);
        if (end == std::string_view::npos)
            end = text.size();
        lines.emplace_back(text.substr(at, end - at));
        at = end + 2;
    }
    return lines;
}

// The addresses of Pegasus Mail's records: each field up to its first zero byte.
std::vector<std::string> PegasusAddresses(std::string_view file)
{
    std::vector<std::string> addresses;
    for (std::size_t at = 0; at + gorvane::rules::kPegasusRecordSize <= file.size(); at += gorvane::rules::kPegasusRecordSize) {
        const std::string_view field = file.substr(at + 6, gorvane::rules::kPegasusAddressSize);
        addresses.emplace_back(field.substr(0, field.find('\0')));
    }
    return addresses;
}

// Eudora's rules start at "rule "; the address is each From condition's value.
std::vector<std::string> EudoraAddresses(std::string_view file)
{
    std::vector<std::string> addresses;
    bool from = false;
    for (const std::string& line : Lines(file)) {
        if (line.starts_with("header "))
            from = line == "header From:";
        else if (from && line.starts_with("value "))
            addresses.push_back(line.substr(6));
    }
    return addresses;
}

std::size_t Count(const std::vector<std::string>& lines, std::string_view prefix)
{
    std::size_t count = 0;
    for (const std::string& line : lines)
        count += line.starts_with(prefix) ? 1 : 0;
    return count;
}

// Netscape's condition: "(from,contains," then the value up to the first ")", which must close
// the one term and the attribute, or the rule has a term of its own.
std::vector<std::string> NetscapeAddresses(std::string_view file)
{
    std::vector<std::string> addresses;
    for (const std::string& line : Lines(file)) {
        constexpr std::string_view head = "condition=\"(from,contains,";
        if (!line.starts_with(head))
            continue;
        const std::string_view rest = std::string_view(line).substr(head.size());
        const std::size_t close = rest.find(')');
        Check(close != std::string_view::npos && rest.substr(close) == ")\"", "a Netscape condition holds one term");
        addresses.emplace_back(rest.substr(0, close));
    }
    return addresses;
}

// Thunderbird's attributes: name="value", a value ending at an unescaped quote; `\"` is a quote,
// `\\` takes the next character as it stands.
struct Attribute {
    std::string name;
    std::string value;
};

std::vector<Attribute> ThunderbirdAttributes(std::string_view file)
{
    std::vector<Attribute> attributes;
    for (std::size_t at = 0; at < file.size();) {
        if (file[at] == '\n' || file[at] == '\r' || file[at] == ' ') {
            ++at;
            continue;
        }
        const std::size_t equals = file.find("=\"", at);
        Check(equals != std::string_view::npos, "every Thunderbird line is an attribute");
        Attribute attribute{std::string(file.substr(at, equals - at)), {}};
        std::size_t i = equals + 2;
        for (; i < file.size() && file[i] != '"'; ++i) {
            Check(file[i] != '\n' && file[i] != '\r', "a Thunderbird value stays on its line");
            if (file[i] == '\\' && i + 1 < file.size() && (file[i + 1] == '"' || file[i + 1] == '\\')) {
                if (file[i + 1] == '\\') {
                    attribute.value += '\\';
                    Check(i + 2 < file.size(), "an escape has its character");
                    attribute.value += file[i + 2];
                    i += 2;
                } else {
                    attribute.value += '"';
                    ++i;
                }
                continue;
            }
            attribute.value += file[i];
        }
        Check(i < file.size(), "a Thunderbird value is closed");
        attributes.push_back(std::move(attribute));
        at = i + 1;
    }
    return attributes;
}

// The one term of a condition "AND (from,contains,VALUE)", VALUE quoted when it must be.
std::string ThunderbirdTerm(const std::string& condition)
{
    constexpr std::string_view head = "AND (from,contains,";
    Check(condition.starts_with(head), "a Thunderbird condition has its operator");
    std::string_view rest = std::string_view(condition).substr(head.size());
    std::string value;
    if (rest.starts_with('"')) {
        std::size_t i = 1;
        // The check lets no quote in, so the next one closes the term.
        for (; i < rest.size() && rest[i] != '"'; ++i)
            value += rest[i];
        Check(rest.substr(i) == "\")", "a quoted Thunderbird term ends the condition");
        return value;
    }
    const std::size_t close = rest.find(')');
    Check(close != std::string_view::npos && close + 1 == rest.size(), "a Thunderbird condition holds one term");
    return std::string(rest.substr(0, close));
}

const std::string kPegasusOld = gorvane::rules::PegasusRecord("old@example.org");

std::string Joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    return text;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view typed(reinterpret_cast<const char*>(data), size);
    for (const BanClient client : {BanClient::Pegasus, BanClient::Eudora, BanClient::Netscape, BanClient::Thunderbird}) {
        const gorvane::rules::BanCheck check = gorvane::rules::CheckBan(typed, client);
        if (!check.ban)
            continue;
        const gorvane::rules::BanAddress& ban = *check.ban;
        const std::string& text = ban.Text();
        Check(!text.empty() && text.find_first_of("\"\r\n\t", 0) == std::string::npos, "the value holds no quote or break");
        Check(typed.find(text) != std::string_view::npos || (text[0] == '@' && typed.find(text.substr(1)) != std::string_view::npos),
              "the value is the input as given");
        switch (client) {
        case BanClient::Pegasus: {
            const std::string file = kPegasusOld + gorvane::rules::PegasusRecord(ban.Windows1252());
            const std::vector<std::string> addresses = PegasusAddresses(file);
            Check(file.size() % gorvane::rules::kPegasusRecordSize == 0 && addresses.size() == 2, "one Pegasus record more");
            Check(addresses[0] == "old@example.org" && addresses[1] == ban.Windows1252(), "the Pegasus address as given");
            break;
        }
        case BanClient::Eudora: {
            const std::string file = Joined(gorvane::rules::EudoraBlock("old@example.org")) +
                                     Joined(gorvane::rules::EudoraBlock(ban.Windows1252()));
            const std::vector<std::string> addresses = EudoraAddresses(file);
            Check(Count(Lines(file), "rule ") == 2 && addresses.size() == 2, "one Eudora rule more");
            Check(addresses[1] == ban.Windows1252(), "the Eudora address as given");
            break;
        }
        case BanClient::Netscape: {
            const std::string file = Joined(gorvane::rules::NetscapeBlock("old@example.org")) +
                                     Joined(gorvane::rules::NetscapeBlock(ban.Windows1252()));
            const std::vector<std::string> lines = Lines(file);
            const std::vector<std::string> addresses = NetscapeAddresses(file);
            Check(lines.size() == 12 && Count(lines, "name=\"") == 2 && Count(lines, "action=\"") == 2,
                  "one Netscape rule more, of its own fields");
            Check(addresses.size() == 2 && addresses[1] == ban.Windows1252(), "the Netscape address as given");
            break;
        }
        case BanClient::Thunderbird: {
            const std::string old = "version=\"9\"\nlogging=\"no\"\nname=\"Ban On old@example.org\"\nenabled=\"yes\"\n"
                                    "type=\"17\"\naction=\"Delete\"\ncondition=\"AND (from,contains,old@example.org)\"\n";
            const std::optional<std::string> file = gorvane::rules::WithThunderbirdBanFilter(old, text);
            Check(file.has_value(), "Thunderbird takes every value the check gives");
            const std::vector<Attribute> attributes = ThunderbirdAttributes(*file);
            Check(attributes.size() == 12, "one Thunderbird filter more, of its own attributes");
            Check(attributes[7].name == "name" && attributes[7].value == "Ban On " + text, "the filter's name");
            Check(attributes[10].name == "action" && attributes[10].value == "Delete", "the filter's action");
            Check(attributes[11].name == "condition" && ThunderbirdTerm(attributes[11].value) == text,
                  "the Thunderbird address as given");
            break;
        }
        case BanClient::Sieve:
            break;
        }
    }
    return 0;
}
