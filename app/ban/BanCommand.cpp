#include "app/ban/BanCommand.h"

#include "app/CommandLine.h"
#include "app/ban/BanClients.h"
#include "app/ban/BanRule.h"
#include "app/ban/BanText.h"
#include "app/notify/SieveErrorBox.h"
#include "app/options/PasswordKeeper.h"
#include "app/options/SieveDialog.h"
#include "app/options/StoredSettings.h"
#include "mail/ManageSieve/ManageSieve.h"
#include "platform/error/Error.h"
#include "platform/registry/Store.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <optional>
#include <ostream>

namespace gorvane::ban {
namespace {

// As in the window: the shortest wait a mail client must give a server's reply.
constexpr std::int32_t kReplyLimitSeconds = 5 * 60;

struct BanArguments {
    std::string address;
    rules::BanClient client = rules::BanClient::Pegasus;
    bool force = false;
};

class BanCommand {
    Q_DECLARE_TR_FUNCTIONS(BanCommand)
public:
    static BanArguments Parse(const std::vector<std::string>& arguments);
    static void BanOnServer(const rules::BanAddress& ban, const SettingsSnapshot& settings,
                            const std::shared_ptr<platform::registry::Store>& store);
};

BanArguments BanCommand::Parse(const std::vector<std::string>& arguments)
{
    BanArguments parsed;
    std::optional<std::string> address;
    std::optional<std::string> client;
    bool options = true;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (options && argument == "--") {
            options = false;
        } else if (options && argument == "--force") {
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
        } else if (address) {
            throw BadArguments(tr("unexpected argument %1").arg(QString::fromStdString(argument)).toStdString());
        } else {
            address = argument;
        }
    }
    if (!address)
        throw BadArguments(tr("the address to ban is missing").toStdString());
    parsed.address = *address;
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

// The session runs on the application's event loop until the server has stored the script or
// the session has failed.
void BanCommand::BanOnServer(const rules::BanAddress& ban, const SettingsSnapshot& settings,
                             const std::shared_ptr<platform::registry::Store>& store)
{
    if (const QString missing = SieveSettingsMissing(settings); !missing.isEmpty())
        throw platform::Error(missing.toStdString());
    // No one can be asked for a password here: it comes from the keyring or not at all.
    options::PasswordKeeper passwords(options::DesktopKeyring(), nullptr);
    mail::sieve::ManageSieve sieve;
    sieve.setTimeoutReply(kReplyLimitSeconds);
    PrepareSieveBan(sieve, settings,
                    passwords.Find(options::SieveKeyringServer(settings.SieveServer, settings.SievePort), settings.SieveUser),
                    options::TrustedFingerprint(store, settings.SieveServer, settings.SievePort));
    std::optional<std::string> failure;
    QEventLoop loop;
    sieve.OnError = [&](QObject*, mail::sieve::SieveError error, const std::string& text) {
        if (!failure)
            failure = notify::SieveErrorText(error, text);
    };
    sieve.OnDone = [&](QObject*) { loop.quit(); };
    sieve.Ban({ban.Text()});
    if (sieve.Busy())
        loop.exec();
    if (failure)
        throw platform::Error(*failure);
}

} // namespace

int RunBanCommand(const std::vector<std::string>& arguments, std::ostream& out)
{
    const BanArguments parsed = BanCommand::Parse(arguments);
    rules::BanCheck check = rules::CheckBan(parsed.address, parsed.client);
    if (!check.ban)
        throw platform::Error(RefusalText(check).toStdString());
    const rules::BanAddress& ban = *check.ban;
    if (ban.Kind() == rules::BanKind::Text && !parsed.force)
        throw platform::Error(TextBanRefusal(ban).toStdString());

    const auto store = std::make_shared<platform::registry::Store>();
    const SettingsSnapshot settings = options::ReadStoredSettings(store);
    if (ban.Client() == rules::BanClient::Sieve) {
        BanCommand::BanOnServer(ban, settings, store);
    } else if (const std::optional<rules::RuleAdded> added = WriteBanRule(ban, settings, {})) {
        if (const QString note = RuleFileNote(*added); !note.isEmpty())
            out << note.toStdString() << '\n';
    }
    out << BannedLine(ban).toStdString() << ".\n";
    return 0;
}

} // namespace gorvane::ban
