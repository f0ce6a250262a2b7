#include "app/rules/ThunderbirdAccountNames.h"

#include <algorithm>
#include <map>
#include <optional>
#include <string_view>

namespace gorvane::rules {
namespace {

using Prefs = std::map<std::string, std::string, std::less<>>;

void SkipSpaces(std::string_view& text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
}

// A JavaScript string at the start of `text`, its escapes undone; nothing when it is not one.
// Thunderbird writes its text as UTF-8 and escapes only the quote, the backslash and control
// characters.
std::optional<std::string> QuotedAtStart(std::string_view& text)
{
    if (text.empty() || (text.front() != '"' && text.front() != '\''))
        return std::nullopt;
    const char quote = text.front();
    std::string value;
    for (std::size_t i = 1; i < text.size(); ++i) {
        const char c = text[i];
        if (c == quote) {
            text.remove_prefix(i + 1);
            return value;
        }
        if (c != '\\' || i + 1 == text.size()) {
            value += c;
            continue;
        }
        const char next = text[++i];
        switch (next) {
        case 'n': value += '\n'; break;
        case 'r': value += '\r'; break;
        case 't': value += '\t'; break;
        default: value += next; break;
        }
    }
    return std::nullopt;
}

// The pref a line sets: user_pref("name", value); a value that is no string is kept as written.
std::optional<std::pair<std::string, std::string>> PrefOfLine(std::string_view line)
{
    SkipSpaces(line);
    constexpr std::string_view kStart = "user_pref(";
    if (!line.starts_with(kStart))
        return std::nullopt;
    line.remove_prefix(kStart.size());
    SkipSpaces(line);
    std::optional<std::string> name = QuotedAtStart(line);
    SkipSpaces(line);
    if (!name || !line.starts_with(','))
        return std::nullopt;
    line.remove_prefix(1);
    SkipSpaces(line);
    if (std::optional<std::string> text = QuotedAtStart(line))
        return std::make_pair(std::move(*name), std::move(*text));
    const auto end = line.find(')');
    if (end == std::string_view::npos)
        return std::nullopt;
    std::string_view token = line.substr(0, end);
    while (!token.empty() && (token.back() == ' ' || token.back() == '\t'))
        token.remove_suffix(1);
    return std::make_pair(std::move(*name), std::string(token));
}

std::string Pref(const Prefs& prefs, const std::string& name)
{
    const auto it = prefs.find(name);
    return it == prefs.end() ? std::string() : it->second;
}

std::vector<std::string> CommaList(const std::string& text)
{
    std::vector<std::string> items;
    std::size_t begin = 0;
    while (begin <= text.size()) {
        std::size_t end = text.find(',', begin);
        if (end == std::string::npos)
            end = text.size();
        std::string item = text.substr(begin, end - begin);
        item.erase(0, item.find_first_not_of(' '));
        item.erase(item.find_last_not_of(' ') + 1);
        if (!item.empty())
            items.push_back(std::move(item));
        begin = end + 1;
    }
    return items;
}

std::string FolderOf(const Prefs& prefs, const std::string& server, const std::string& profileFolder)
{
    constexpr std::string_view kProfile = "[ProfD]";
    const std::string relative = Pref(prefs, server + ".directory-rel");
    if (relative.starts_with(kProfile) && relative.size() > kProfile.size())
        return profileFolder + "/" + relative.substr(kProfile.size());
    return Pref(prefs, server + ".directory");
}

std::string NameOf(const Prefs& prefs, const std::string& account, const std::string& server)
{
    if (std::string name = Pref(prefs, server + ".name"); !name.empty())
        return name;
    const std::vector<std::string> identities = CommaList(Pref(prefs, "mail.account." + account + ".identities"));
    if (!identities.empty()) {
        if (std::string address = Pref(prefs, "mail.identity." + identities.front() + ".useremail"); !address.empty())
            return address;
    }
    const std::string user = Pref(prefs, server + ".userName");
    const std::string host = Pref(prefs, server + ".hostname");
    return user.empty() ? host : user + "@" + host;
}

} // namespace

std::vector<NamedAccount> AccountsInPrefs(const std::vector<std::string>& prefsLines, const std::string& profileFolder,
                                          std::size_t most)
{
    Prefs prefs;
    for (const std::string& line : prefsLines) {
        if (auto pref = PrefOfLine(line))
            prefs.insert_or_assign(std::move(pref->first), std::move(pref->second));
    }
    std::vector<std::string> accounts = CommaList(Pref(prefs, "mail.accountmanager.accounts"));
    const std::string preferred = Pref(prefs, "mail.accountmanager.defaultaccount");
    if (const auto it = std::find(accounts.begin(), accounts.end(), preferred); it != accounts.end())
        std::rotate(accounts.begin(), it, it + 1);

    std::vector<NamedAccount> named;
    std::vector<NamedAccount> local;
    for (const std::string& account : accounts) {
        const std::string serverKey = Pref(prefs, "mail.account." + account + ".server");
        if (serverKey.empty())
            continue;
        const std::string server = "mail.server." + serverKey;
        NamedAccount found{NameOf(prefs, account, server), FolderOf(prefs, server, profileFolder)};
        if (found.folder.empty())
            continue;
        if (found.name.empty())
            found.name = found.folder.substr(found.folder.find_last_of('/') + 1);
        (Pref(prefs, server + ".type") == "none" ? local : named).push_back(std::move(found));
    }
    named.insert(named.end(), local.begin(), local.end());
    if (named.size() > most)
        named.resize(most);
    return named;
}

} // namespace gorvane::rules
