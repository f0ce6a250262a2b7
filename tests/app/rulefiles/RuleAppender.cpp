// Appends numbered ban rules to one mail client's rule file, as one more program on the
// machine would, and says for each rule whether it was acknowledged:
//   rule_appender pegasus|eudora|netscape|thunderbird <client folder> <tag> <count> [churn]
// Each rule's address is <tag>-<number>@example.org; each answer is one line, "ok <address>"
// or "no <address> <message>", written in one go once the writer has returned. With "churn",
// each number bans <tag>-<number>a@ and <tag>-<number>b@example.org and then takes the first
// ban out and the second, each on its own; the answers are for the removals.
#include "app/rules/RuleBans.h"
#include "app/rules/RuleWriters.h"
#include "app/rules/ThunderbirdBans.h"
#include "app/rules/ThunderbirdRule.h"
#include "tests/app/CheckedBan.h"
#include "platform/error/Error.h"

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

void Say(const std::string& line)
{
    const char* data = line.data();
    std::size_t left = line.size();
    while (left > 0) {
        ssize_t written = ::write(STDOUT_FILENO, data, left);
        if (written <= 0)
            std::_Exit(3);
        data += written;
        left -= static_cast<std::size_t>(written);
    }
}

} // namespace

int main(int argc, char** argv)
{
    using namespace gorvane::rules;
    if (argc != 5 && !(argc == 6 && std::strcmp(argv[5], "churn") == 0))
        return 2;
    using Writer = std::function<void(const std::string&, const std::string&, const FileFound&)>;
    const auto checked = [](auto add, BanClient client) {
        return Writer([add, client](const std::string& folder, const std::string& address, const FileFound& found) {
            add(folder, testsupport::CheckedBan(address, client), found);
        });
    };
    Writer writer = std::strcmp(argv[1], "pegasus") == 0       ? checked(AddPegasusRule, BanClient::Pegasus)
                    : std::strcmp(argv[1], "eudora") == 0      ? checked(AddEudoraRule, BanClient::Eudora)
                    : std::strcmp(argv[1], "netscape") == 0    ? checked(AddNetscapeRule, BanClient::Netscape)
                    : std::strcmp(argv[1], "thunderbird") == 0 ? checked(AddThunderbirdRule, BanClient::Thunderbird)
                                                               : Writer();
    if (writer == nullptr)
        return 2;
    using Remover = std::function<RulesRemoved(const std::string&, const std::vector<std::string>&, const FileFound&)>;
    const Remover remover = std::strcmp(argv[1], "pegasus") == 0    ? Remover(RemovePegasusBans)
                            : std::strcmp(argv[1], "eudora") == 0   ? Remover(RemoveEudoraBans)
                            : std::strcmp(argv[1], "netscape") == 0 ? Remover(RemoveNetscapeBans)
                                                                    : Remover(RemoveThunderbirdBans);
    const int count = std::atoi(argv[4]);
    if (argc == 6) {
        for (int i = 0; i < count; ++i) {
            const std::string number = std::string(argv[3]) + "-" + std::to_string(i);
            const std::string addresses[] = {number + "a@example.org", number + "b@example.org"};
            try {
                writer(argv[2], addresses[0], {});
                writer(argv[2], addresses[1], {});
            } catch (const platform::Error& error) {
                Say("no " + number + " " + error.what() + "\n");
                continue;
            }
            for (const std::string& address : addresses) {
                try {
                    if (remover(argv[2], {address}, {}).removed.size() != 1)
                        return 4;
                    Say("ok " + address + "\n");
                } catch (const platform::Error& error) {
                    Say("no " + address + " " + error.what() + "\n");
                }
            }
        }
        return 0;
    }
    for (int i = 0; i < count; ++i) {
        std::string address = std::string(argv[3]) + "-" + std::to_string(i) + "@example.org";
        try {
            writer(argv[2], address, {});
            Say("ok " + address + "\n");
        } catch (const platform::Error& error) {
            Say("no " + address + " " + error.what() + "\n");
        }
    }
    return 0;
}
