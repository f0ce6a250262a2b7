#pragma once

#include "app/rules/FoundBan.h"
#include "app/rules/RuleWriters.h"

#include <optional>
#include <set>
#include <string>
#include <vector>

// What the tests of rule files under faults, races and kills share: the clients, and a reading
// of a rule file back into the rules it holds.
namespace rulefiles {

struct Client {
    const char* name; // as rule_appender takes it
    void (*writer)(const std::string&, const std::string&, const gorvane::rules::FileFound&);
    const char* file; // below the client's folder, as the writer builds it
    bool text;
    gorvane::rules::RulesRemoved (*remover)(const std::string&, const std::vector<std::string>&,
                                            const gorvane::rules::FileFound&);
};

extern const Client kClients[3];
// Thunderbird, whose file is replaced whole rather than appended to in place; its rules are
// the filters after the file's header.
extern const Client kThunderbird;

// The host path of the client's rule file under a host folder, and the folder text that the
// writers take for it.
std::string RuleFilePath(const Client& client, const std::string& folder);

// The whole rule for an address, as the writer appends it.
std::string RuleFor(const Client& client, const std::string& address);

// The addresses of the rules in `content` after `prefix`, in order; nothing when the content
// does not start with the prefix or holds anything but whole rules after it.
std::optional<std::vector<std::string>> RulesAfter(const Client& client, const std::string& content,
                                                   const std::string& prefix);

// The addresses that a rule_appender run acknowledged, from its output.
std::set<std::string> Acknowledged(const std::string& output);

// The messages of the rules that a rule_appender run was refused.
std::vector<std::string> Refusals(const std::string& output);

// The path of the rule_appender program.
const char* AppenderPath();

} // namespace rulefiles
