#include "app/ban/BanArguments.h"

#include "app/CommandLine.h"
#include "app/ban/BanClients.h"

#include <QCoreApplication>
#include <optional>

namespace gorvane::ban {
namespace {

class BanArgumentsParser {
    Q_DECLARE_TR_FUNCTIONS(BanCommand)
public:
    static BanArguments Parse(const std::vector<std::string>& arguments, const BanArgumentsForm& form);
};

BanArguments BanArgumentsParser::Parse(const std::vector<std::string>& arguments, const BanArgumentsForm& form)
{
    BanArguments parsed;
    std::optional<std::string> address;
    std::optional<std::string> client;
    bool options = true;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (options && argument == "--") {
            options = false;
        } else if (options && form.takesForce && argument == "--force") {
            parsed.force = true;
        } else if (options && (argument == "--client" || argument.starts_with("--client="))) {
            if (argument == "--client") {
                if (++i == arguments.size())
                    throw BadArguments(tr("--client needs the name of a mail client").toStdString());
                client = arguments[i];
            } else {
                client = argument.substr(std::string_view("--client=").size());
            }
        } else if (options && argument.starts_with('-') && argument.size() > 1) {
            throw BadArguments(tr("unknown option %1").arg(QString::fromStdString(argument)).toStdString());
        } else if (address || !form.takesAddress) {
            throw BadArguments(tr("unexpected argument %1").arg(QString::fromStdString(argument)).toStdString());
        } else {
            address = argument;
        }
    }
    if (form.takesAddress && !address)
        throw BadArguments(tr("the address is missing").toStdString());
    parsed.address = address.value_or(std::string());
    if (client) {
        const std::optional<rules::BanClient> named = BanClientNamed(*client);
        if (!named) {
            throw BadArguments(tr("no mail client is named %1; give one of pegasus, eudora, netscape, thunderbird, sieve")
                                   .arg(QString::fromStdString(*client))
                                   .toStdString());
        }
        parsed.client = *named;
    }
    return parsed;
}

} // namespace

BanArguments ParseBanArguments(const std::vector<std::string>& arguments, const BanArgumentsForm& form)
{
    return BanArgumentsParser::Parse(arguments, form);
}

} // namespace gorvane::ban
