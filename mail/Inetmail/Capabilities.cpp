#include "mail/Inetmail/Capabilities.h"

#include <algorithm>
#include <charconv>

namespace mail {
namespace {

// The longest mechanism name that RFC 4422 allows.
constexpr std::size_t kMaxMechanism = 20;
// Enough for any real server; a reply cannot make the list grow without end.
constexpr std::size_t kMaxMechanisms = 32;

char Upper(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string UpperCase(std::string_view text)
{
    std::string upper(text);
    std::transform(upper.begin(), upper.end(), upper.begin(), Upper);
    return upper;
}

bool IsSpace(char c)
{
    return c == ' ' || c == '\t';
}

// The words of a text, split at spaces and tabs.
std::vector<std::string_view> Words(std::string_view text)
{
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && IsSpace(text[i]))
            ++i;
        const std::size_t start = i;
        while (i < text.size() && !IsSpace(text[i]))
            ++i;
        if (i > start)
            words.push_back(text.substr(start, i - start));
    }
    return words;
}

void AddMechanism(std::string_view name, Capabilities& capabilities)
{
    if (!IsMechanismName(name) || capabilities.AuthMechanisms.size() >= kMaxMechanisms)
        return;
    std::string upper = UpperCase(name);
    if (!capabilities.OffersAuth(upper))
        capabilities.AuthMechanisms.push_back(std::move(upper));
}

} // namespace

bool IsMechanismName(std::string_view name)
{
    if (name.empty() || name.size() > kMaxMechanism)
        return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    });
}

bool Capabilities::OffersAuth(std::string_view mechanism) const
{
    return std::find(AuthMechanisms.begin(), AuthMechanisms.end(), mechanism) != AuthMechanisms.end();
}

void ReadCapabilityLine(std::string_view line, bool firstLine, Capabilities& capabilities)
{
    if (firstLine || line.size() < 4 || !line.starts_with("250") || (line[3] != ' ' && line[3] != '-'))
        return;
    const std::vector<std::string_view> words = Words(line.substr(4));
    if (words.empty())
        return;
    std::string_view keyword = words.front();
    std::vector<std::string_view> parameters(words.begin() + 1, words.end());
    // "AUTH=LOGIN PLAIN": the first mechanism is glued to the keyword.
    if (const auto equals = keyword.find('='); equals != std::string_view::npos) {
        parameters.insert(parameters.begin(), keyword.substr(equals + 1));
        keyword = keyword.substr(0, equals);
    }
    const std::string name = UpperCase(keyword);
    if (name == "STARTTLS") {
        capabilities.StartTls = true;
    } else if (name == "SMTPUTF8") {
        capabilities.SmtpUtf8 = true;
    } else if (name == "8BITMIME") {
        capabilities.EightBitMime = true;
    } else if (name == "AUTH") {
        for (std::string_view mechanism : parameters)
            AddMechanism(mechanism, capabilities);
    } else if (name == "SIZE") {
        capabilities.Size = true;
        capabilities.SizeLimit = 0;
        if (!parameters.empty()) {
            std::uint64_t limit = 0;
            const std::string_view value = parameters.front();
            const auto [end, failure] = std::from_chars(value.data(), value.data() + value.size(), limit);
            if (failure == std::errc() && end == value.data() + value.size())
                capabilities.SizeLimit = limit;
        }
    }
}

} // namespace mail
