#pragma once

#include "app/SettingsSnapshot.h"
#include "app/notify/Notification.h"
#include "app/ban/BanClients.h"
#include "app/rules/BanAddress.h"
#include "app/rules/RuleWriters.h"
#include "platform/ui/SingleLineEdit.h"
#include "mail/Inetmail/MailCodes.h"
#include "net/velasock/TlsChannel.h"

#include <QWidget>
#include <cstdint>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class QComboBox;
class QLabel;
class QPushButton;

namespace mail {
class SendMail;
namespace sieve {
class ManageSieve;
}
} // namespace mail

namespace gorvane {

namespace rules {
class AlreadyBanned;
}

class TfrmAbout;
class TfrmOptions;

// The main window: pick a mail client, type the sender's address, press "Reject!". The caption
// is the program's only status display. With notification on, "Reject!" also mails the address
// a notice through SendMail1, one notice at a time.
class TfrmMain : public QWidget {
    Q_OBJECT
public:
    // Runs FormCreate, which ends the program (Application::Terminated) when the notification
    // text file is missing.
    TfrmMain();
    ~TfrmMain() override;

    // Where the options dialog and the about box come from: each is asked for when first
    // needed (the options dialog when the window is first shown), and built then.
    void SetOptionsDialog(std::function<TfrmOptions*()> options) { optionsSource_ = std::move(options); }
    void SetAboutBox(std::function<TfrmAbout*()> about) { aboutSource_ = std::move(about); }
    // At a first start the options are loaded as the window is first shown, before it paints,
    // so that it opens at the size that the found line gives it; later starts load them after
    // the first paint.
    void SetFirstStart(bool firstStart) { firstStart_ = firstStart; }

    const SettingsSnapshot& Settings() const { return settings_; }
    std::string Caption() const;

    QComboBox* cmbClient;
    platform::ui::SingleLineEdit* edEmail;
    QPushButton* btnIgnore;
    QPushButton* btnBans;
    QPushButton* btnOptions;
    QPushButton* btnAbout;
    QPushButton* btnClose;
    // At a first start, what was found of the mail clients when there is a choice, or what to
    // set up when there is none; hidden once Options has been left with OK. Made when first
    // needed: null until then.
    QLabel* lblFound = nullptr;
    std::unique_ptr<mail::SendMail> SendMail1;
    // The rule of the "Sieve filter on the server" client goes through it.
    std::unique_ptr<mail::sieve::ManageSieve> SieveFilter1;

    // The body's size and the part of it sent, as the mail sender last reported them.
    std::int32_t BodyTotal = 0;
    std::int32_t BodySent = 0;

    // Notices of later "Reject!"s, waiting for the running send to end.
    std::size_t HeldNotifications() const { return held_.size(); }
    // Addresses of "Reject!"s with the server's Sieve filter, the first one's session running.
    std::size_t PendingSieveBans() const { return sieveBans_.size(); }

    // The text of the server's Sieve filter among the clients.
    static constexpr const char* kSieveClient = ban::kBanClients[static_cast<std::size_t>(rules::BanClient::Sieve)].shown;

    // The stored options are loaded, copied and written back (after the first paint, or by
    // whatever needs them sooner).
    bool SettingsLoaded() const { return settingsLoaded_; }

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void CreateControls();
    void FitCaptions();
    // The line under the address box, the window taller by its room; an empty text hides it.
    void ShowFoundLine(const QString& text);
    void SetCaption(const std::string& caption);
    rules::BanClient ChosenClient() const;
    // The ban the box holds, checked for the chosen client; a refusal throws platform::Error
    // with its message. Nothing when the user declines a rule for a mere text.
    std::optional<rules::BanAddress> CheckedBan();
    void CopySettings();

    // The rule of the ban's client; the rule file's own error in the window's words.
    std::optional<rules::RuleAdded> AddChosenClientsRule(const rules::BanAddress& ban);
    // What the user should know of the file the rule went into, if anything.
    void ShowRuleFileNote(const std::optional<rules::RuleAdded>& added);
    void ShowAlreadyBanned(const rules::AlreadyBanned& banned);
    void ShowRuleError(const std::exception& error);
    // The desktop's notification of a rule written for the chosen client.
    void TellBanned(const std::string& address, const std::string& where);
    // The server's Sieve filter (SieveFiltering.cpp): the rule is added by a session with the
    // server, and the notice, when one is sent, follows once the server has stored it.
    bool SieveClientChosen() const;
    void SetupSieveFilter1();
    void AddSieveRule(const rules::BanAddress& ban);
    void StartSieveBan();
    // The server, the login and the trusted certificate of the settings, on a Sieve session;
    // false when there is no password to log in with (the user declined to type one).
    bool PrepareSieveSession(mail::sieve::ManageSieve& sieve);
    void SieveFilter1Error(int error, const std::string& text);
    void SieveFilter1Done();

    void FormCreate();
    void FormShow();
    // FormShow's work, done once: what needs the settings calls it first.
    void LoadSettingsOnce();
    void edEmailChange();
    void edEmailRefused(platform::ui::SingleLineValidator::Refusal refusal);
    void btnIgnoreClick();
    void btnBansClick();
    void btnOptionsClick();
    void btnCloseClick();
    void btnAboutClick();

    void SetupSendMail1();
    void BeginNotification(const std::string& address);
    void StartNotification(const notify::Notification& notification);
    void StartNextHeld();
    void ShowSendError(mail::SendMailError error, const std::string& addinfo = {});
    // The server's certificate is not trusted: shows it, and asks whether to trust it for this
    // server from now on; if so the notice is sent again.
    void AskToTrustCertificate();
    // Shows a server's certificate that the system does not vouch for and asks whether to trust
    // it for this server and port from now on; true when the user does and it is kept.
    bool TrustCertificateOf(const std::string& server, std::uint16_t port, const net::CertificateInfo& certificate);
    void SendMail1MailInfo(platform::component::TComponent* Sender, mail::SendMailInfo info, const std::string& addinfo);
    void SendMail1MailError(platform::component::TComponent* Sender, mail::SendMailError error, const std::string& addinfo);
    void SendMail1Done(platform::component::TComponent* Sender);

    // The dialog from its source, once asked for; null while there is none.
    TfrmOptions* Options();
    TfrmAbout* About();

    std::function<TfrmOptions*()> optionsSource_;
    std::function<TfrmAbout*()> aboutSource_;
    TfrmOptions* options_ = nullptr;
    TfrmAbout* about_ = nullptr;
    SettingsSnapshot settings_;
    bool shownBefore_ = false;
    bool firstStart_ = false;
    bool settingsLoaded_ = false;
    int foundLineRoom_ = 0;

    std::deque<notify::Notification> held_;
    std::deque<std::string> sieveBans_;
    // The running Sieve session failed (its box shown): no notice follows it.
    bool sieveFailed_ = false;
    // Its certificate is now trusted: the same address goes again.
    bool sieveRetry_ = false;
    // The notice being sent.
    notify::Notification current_;
};

} // namespace gorvane
