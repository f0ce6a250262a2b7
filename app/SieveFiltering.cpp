// The main window's part in the "Sieve filter on the server" client: the rule goes into the
// user's Sieve script on the mail server through SieveFilter1, one address per session, and the
// notice, when one is sent, follows once the server has stored it.
#include "app/MainWindow.h"

#include "app/Captions.h"
#include "app/ban/BanRule.h"
#include "app/notify/SieveErrorBox.h"
#include "app/options/OptionsDialog.h"
#include "app/options/SieveDialog.h"
#include "mail/ManageSieve/ManageSieve.h"
#include "platform/secrets/Wipe.h"
#include "platform/ui/Application.h"
#include "platform/ui/MessageBox.h"

#include <QComboBox>
#include <QCoreApplication>

namespace gorvane {
namespace {

using mail::sieve::SieveError;
using platform::ui::RunGuarded;

// As for the notice: the shortest wait a mail client must give a server's reply.
constexpr std::int32_t kReplyLimitSeconds = 5 * 60;

} // namespace

bool TfrmMain::SieveClientChosen() const
{
    return ChosenClient() == rules::BanClient::Sieve;
}

void TfrmMain::SetupSieveFilter1()
{
    SieveFilter1 = std::make_unique<mail::sieve::ManageSieve>();
    SieveFilter1->setTimeoutReply(kReplyLimitSeconds);
    SieveFilter1->OnError = [this](platform::component::TComponent*, SieveError error, const std::string& text) {
        RunGuarded([&] { SieveFilter1Error(static_cast<int>(error), text); });
    };
    SieveFilter1->OnDone = [this](platform::component::TComponent*) { RunGuarded([&] { SieveFilter1Done(); }); };
}

void TfrmMain::AddSieveRule(const rules::BanAddress& ban)
{
    if (const QString missing = ban::SieveSettingsMissing(settings_); !missing.isEmpty()) {
        platform::ui::ShowMessageBox(
            {nullptr, missing.toStdString(), tr("Information").toStdString(), platform::ui::MessageIcon::Information});
        return;
    }
    SetCaption(captions::kAddingFilter);
    sieveBans_.push_back(ban.Text());
    if (sieveBans_.size() == 1)
        StartSieveBan();
}

bool TfrmMain::PrepareSieveSession(mail::sieve::ManageSieve& sieve)
{
    const std::string& server = settings_.SieveServer;
    const std::uint16_t port = settings_.SievePort;
    std::string password = Options()->PasswordFor(options::SieveKeyringServer(server, port), settings_.SieveUser);
    const platform::secrets::WipeOnExit wipe(password);
    // A login without one is only a failed attempt that the server holds against the user.
    if (password.empty())
        return false;
    ban::PrepareSieveBan(sieve, settings_, password, Options()->TrustedFingerprint(server, port));
    return true;
}

void TfrmMain::StartSieveBan()
{
    sieveFailed_ = false;
    sieveRetry_ = false;
    if (!PrepareSieveSession(*SieveFilter1)) {
        // No password given: this ban goes no further, and the next asks again.
        sieveBans_.pop_front();
        SetCaption(sieveBans_.empty() ? captions::kTitle : captions::kAddingFilter);
        if (!sieveBans_.empty())
            StartSieveBan();
        return;
    }
    SieveFilter1->Ban({sieveBans_.front()});
    // An address refused before any session: it ends here, its box shown.
    if (!SieveFilter1->Busy())
        SieveFilter1Done();
}

void TfrmMain::SieveFilter1Error(int error, const std::string& text)
{
    const auto code = static_cast<SieveError>(error);
    if (code == SieveError::CertificateUntrusted &&
        TrustCertificateOf(settings_.SieveServer, settings_.SievePort, SieveFilter1->ServerCertificate())) {
        sieveRetry_ = true;
        return;
    }
    sieveFailed_ = true;
    std::string boxText = notify::SieveErrorText(code, text);
    if (!sieveBans_.empty())
        boxText += "\n\n" + notify::SieveNotAddedText(sieveBans_.front(), settings_.SieveServer, settings_.SievePort);
    platform::ui::ShowMessageBox({nullptr, boxText, notify::SendErrorCaption(notify::SieveErrorBoxFor(code)),
                                  platform::ui::MessageIcon::Stop});
}

void TfrmMain::SieveFilter1Done()
{
    if (sieveBans_.empty())
        return;
    if (sieveRetry_) {
        // The certificate is trusted now: the same address again.
        StartSieveBan();
        return;
    }
    const std::string address = sieveBans_.front();
    sieveBans_.pop_front();
    const bool stored = !sieveFailed_;
    if (stored)
        TellBanned(address, QCoreApplication::translate("DesktopNotices", "the script of %1 on %2")
                                .arg(QString::fromStdString(settings_.SieveUser), QString::fromStdString(settings_.SieveServer))
                                .toStdString());
    if (stored && settings_.NotifyEnabled) {
        SetCaption(captions::kSendingMail);
        BeginNotification(address);
    } else {
        SetCaption(stored ? captions::kDone : captions::kTitle);
    }
    if (!sieveBans_.empty())
        StartSieveBan();
}

} // namespace gorvane
