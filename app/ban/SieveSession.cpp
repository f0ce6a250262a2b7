#include "app/ban/SieveSession.h"

#include "app/ban/BanRule.h"
#include "app/notify/SieveErrorBox.h"
#include "app/options/PasswordKeeper.h"
#include "app/options/SieveDialog.h"
#include "app/options/StoredSettings.h"
#include "mail/ManageSieve/ManageSieve.h"
#include "platform/error/Error.h"
#include "platform/secrets/Wipe.h"
#include "platform/ui/QtEventLoop.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <optional>

namespace gorvane::ban {
namespace {

// As in the window: the shortest wait a mail client must give a server's reply.
constexpr std::int32_t kReplyLimitSeconds = 5 * 60;

QString NoPasswordText(const std::string& user, const std::string& server)
{
    return QCoreApplication::translate("SieveSession", "No password for %1 at %2 was found in the desktop keyring, so "
                                                       "nothing was sent to the server. Type it once in Options, "
                                                       "Sieve..., which keeps it there")
        .arg(QString::fromStdString(user), QString::fromStdString(server));
}

} // namespace

SieveOutcome RunSieveSession(const SettingsSnapshot& settings, const std::shared_ptr<platform::registry::Store>& store,
                             const std::function<void(mail::sieve::ManageSieve&)>& start)
{
    if (const QString missing = SieveSettingsMissing(settings); !missing.isEmpty())
        throw platform::Error(missing.toStdString());
    options::PasswordKeeper passwords(options::DesktopKeyring(), nullptr);
    const std::string keyringServer = options::SieveKeyringServer(settings.SieveServer, settings.SievePort);
    std::string password = passwords.Find(keyringServer, settings.SieveUser);
    const platform::secrets::WipeOnExit wipe(password);
    // The server is not even asked: a login with no password is a failed attempt that it holds
    // against the user, and there is no one here to type one.
    if (password.empty())
        throw platform::Error(NoPasswordText(settings.SieveUser, keyringServer).toStdString());
    platform::ui::UseQtEventLoop();
    mail::sieve::ManageSieve sieve;
    sieve.setTimeoutReply(kReplyLimitSeconds);
    PrepareSieveBan(sieve, settings, password,
                    options::TrustedFingerprint(store, settings.SieveServer, settings.SievePort));
    SieveOutcome outcome;
    std::optional<std::string> failure;
    QEventLoop loop;
    sieve.OnInfo = [&](platform::component::TComponent*, mail::sieve::SieveInfo info, const std::string& text) {
        if (info == mail::sieve::SieveInfo::AlreadyBanned)
            outcome.alreadyBanned = text;
        else if (info == mail::sieve::SieveInfo::NotBanned)
            outcome.notBanned = text;
        else if (info == mail::sieve::SieveInfo::NoActiveScript)
            outcome.noActiveScript = true;
    };
    sieve.OnError = [&](platform::component::TComponent*, mail::sieve::SieveError error, const std::string& text) {
        if (!failure)
            failure = notify::SieveErrorText(error, text);
    };
    sieve.OnDone = [&](platform::component::TComponent*) { loop.quit(); };
    start(sieve);
    if (sieve.Busy())
        loop.exec();
    if (failure)
        throw platform::Error(*failure);
    outcome.banned = sieve.Banned();
    return outcome;
}

} // namespace gorvane::ban
