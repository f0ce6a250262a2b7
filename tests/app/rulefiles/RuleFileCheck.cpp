#include "tests/app/rulefiles/RuleFileCheck.h"

#include "app/rules/RuleBans.h"
#include "app/rules/RuleFormats.h"
#include "app/rules/ThunderbirdBans.h"
#include "app/rules/ThunderbirdFilter.h"
#include "app/rules/ThunderbirdRule.h"
#include "tests/app/CheckedBan.h"

#include <sstream>

namespace rulefiles {

using namespace gorvane::rules;

namespace {

// A writer as these tests call it, with the address checked for its client: what it tells of
// the file is not looked at here.
template <auto Add, BanClient client>
void Appending(const std::string& folder, const std::string& address, const FileFound& fileFound)
{
    Add(folder, testsupport::CheckedBan(address, client), fileFound);
}

} // namespace

const Client kClients[3] = {
    {"pegasus", Appending<AddPegasusRule, BanClient::Pegasus>, "mail/Winrules.pmq", false, RemovePegasusBans},
    {"eudora", Appending<AddEudoraRule, BanClient::Eudora>, "filters.pce", true, RemoveEudoraBans},
    {"netscape", Appending<AddNetscapeRule, BanClient::Netscape>, "Mail/rules.dat", true, RemoveNetscapeBans},
};
const Client kThunderbird = {"thunderbird", Appending<AddThunderbirdRule, BanClient::Thunderbird>, "msgFilterRules.dat",
                             true, RemoveThunderbirdBans};

std::string RuleFilePath(const Client& client, const std::string& folder)
{
    return folder + "/" + client.file;
}

std::string RuleFor(const Client& client, const std::string& address)
{
    if (!client.text)
        return PegasusRecord(address);
    if (client.writer == Appending<AddThunderbirdRule, BanClient::Thunderbird>)
        return ThunderbirdBanFilter(address, "\n").value();
    std::string block;
    const bool eudora = client.writer == Appending<AddEudoraRule, BanClient::Eudora>;
    for (const std::string& line : eudora ? EudoraBlock(address) : NetscapeBlock(address))
        block += line + "\r\n";
    return block;
}

namespace {

// The address that a rule starting at `at` is for, read from its first line or field.
std::optional<std::string> AddressAt(const Client& client, const std::string& content, std::size_t at)
{
    if (!client.text) {
        if (content.size() - at < kPegasusRecordSize)
            return std::nullopt;
        std::string field = content.substr(at + 6, kPegasusAddressSize);
        return field.substr(0, field.find('\0'));
    }
    const bool eudora = client.writer == Appending<AddEudoraRule, BanClient::Eudora>;
    std::string first = eudora ? "rule From:Ban on " : "name=\"Ban On ";
    std::string last = eudora                                ? "\r\n"
                       : client.writer == Appending<AddThunderbirdRule, BanClient::Thunderbird> ? "\"\n"
                                                            : "\"\r\n";
    if (content.compare(at, first.size(), first) != 0)
        return std::nullopt;
    auto end = content.find(last, at + first.size());
    if (end == std::string::npos)
        return std::nullopt;
    return content.substr(at + first.size(), end - at - first.size());
}

} // namespace

std::optional<std::vector<std::string>> RulesAfter(const Client& client, const std::string& content,
                                                   const std::string& prefix)
{
    if (content.compare(0, prefix.size(), prefix) != 0)
        return std::nullopt;
    std::vector<std::string> addresses;
    for (std::size_t at = prefix.size(); at < content.size();) {
        auto address = AddressAt(client, content, at);
        if (!address)
            return std::nullopt;
        std::string rule = RuleFor(client, *address);
        if (content.compare(at, rule.size(), rule) != 0)
            return std::nullopt;
        addresses.push_back(*address);
        at += rule.size();
    }
    return addresses;
}

std::set<std::string> Acknowledged(const std::string& output)
{
    std::set<std::string> addresses;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind("ok ", 0) == 0)
            addresses.insert(line.substr(3));
    }
    return addresses;
}

std::vector<std::string> Refusals(const std::string& output)
{
    std::vector<std::string> messages;
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind("no ", 0) == 0) {
            auto address = line.find(' ', 3);
            messages.push_back(address == std::string::npos ? std::string() : line.substr(address + 1));
        }
    }
    return messages;
}

const char* AppenderPath()
{
    return RULE_APPENDER;
}

} // namespace rulefiles
