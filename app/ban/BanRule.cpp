/*
 * Writes a ban's rule with the writer for its client, and holds what the command and the windows
 * share around that: the message for a file in use, the note on an end-of-file mark and the setup
 * of a Sieve session. A Sieve ban passes through the writer's switch untouched; its caller checks
 * the settings, prepares a session and sends the ban itself.
 */
#include "app/ban/BanRule.h"

#include "app/rules/FileInUse.h"
#include "app/rules/ThunderbirdRule.h"
#include "mail/ManageSieve/ManageSieve.h"
#include "platform/error/Error.h"

#include <QCoreApplication>

namespace gorvane::ban {
namespace {

// Gives tr() the translation context "BanRule". The free functions below pass the same name to
// translate() by hand; if the two differ, texts lose their translations.
class BanRule {
    Q_DECLARE_TR_FUNCTIONS(BanRule)
public:
    static std::optional<rules::RuleAdded> Write(const rules::BanAddress& ban, const SettingsSnapshot& settings,
                                                 const rules::FileFound& fileFound);
    [[noreturn]] static void ThrowFileInUse(const std::string& path);
};

std::optional<rules::RuleAdded> BanRule::Write(const rules::BanAddress& ban, const SettingsSnapshot& settings,
                                               const rules::FileFound& fileFound)
{
    return InRuleFile([&]() -> std::optional<rules::RuleAdded> {
        switch (ban.Client()) {
        case rules::BanClient::Pegasus: return rules::AddPegasusRule(settings.PegasusDir, ban, fileFound);
        case rules::BanClient::Eudora: return rules::AddEudoraRule(settings.EudoraDir, ban, fileFound);
        case rules::BanClient::Netscape: return rules::AddNetscapeRule(settings.NetscapeDir, ban, fileFound);
        // Breaks out to nullopt, so RunBanCommand prints no note for this client.
        case rules::BanClient::Thunderbird: rules::AddThunderbirdRule(settings.ThunderbirdDir, ban, fileFound); break;
        case rules::BanClient::Sieve: break;
        }
        return std::nullopt;
    });
}

void BanRule::ThrowFileInUse(const std::string& path)
{
    // Throws the same type with the same path as InRuleFile caught, so a caller can still tell a
    // file in use from other failures, now with the translated sentence.
    throw rules::FileInUse(
        path,
        tr("The file %1 is in use by another program. Try again when it is closed").arg(QString::fromStdString(path)).toStdString());
}

} // namespace

std::optional<rules::RuleAdded> WriteBanRule(const rules::BanAddress& ban, const SettingsSnapshot& settings,
                                             const rules::FileFound& fileFound)
{
    return BanRule::Write(ban, settings, fileFound);
}

void ThrowFileInUse(const std::string& path)
{
    BanRule::ThrowFileInUse(path);
}

QString RuleFileNote(const rules::RuleAdded& added)
{
    // Without a mark there is no offset to name, and the empty text tells RunBanCommand to print
    // nothing.
    if (!added.endOfFileMark)
        return {};
    return QCoreApplication::translate("BanRule", "The rule was added at the end of %1. The file holds an end-of-file "
                                                  "mark at offset %2, before which some readers stop.")
        .arg(QString::fromStdString(added.path))
        .arg(*added.endOfFileMark);
}

QString SieveSettingsMissing(const SettingsSnapshot& settings)
{
    // One empty value is enough for the message. The Bans window asks this before each request and
    // throws the text.
    if (!settings.SieveServer.empty() && !settings.SieveUser.empty())
        return {};
    return QCoreApplication::translate("BanRule", "The Sieve filter on the server needs the mail server and your user "
                                                  "name there: set them in Options, Sieve...");
}

// Only fills in the session; the caller starts the request afterwards. Missing settings aren't
// checked here but by SieveSettingsMissing.
void PrepareSieveBan(mail::sieve::ManageSieve& sieve, const SettingsSnapshot& settings, const std::string& password,
                     const std::string& trustedFingerprint)
{
    sieve.setServer(settings.SieveServer);
    sieve.setPort(settings.SievePort);
    sieve.setSecurity(settings.SieveSecurity);
    sieve.setUserName(settings.SieveUser);
    sieve.setPassword(password);
    sieve.setTrustedFingerprint(trustedFingerprint);
}

} // namespace gorvane::ban
