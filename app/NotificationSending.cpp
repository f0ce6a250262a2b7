// The main window's part in mailing a notice to a banned sender: what it gives SendMail1, and
// how it follows the send in its caption and reports its failures.
#include "app/MainWindow.h"

#include "app/Captions.h"
#include "app/notify/DesktopNotices.h"
#include "app/notify/ProgressText.h"
#include "app/notify/SendErrorBox.h"
#include "app/options/OptionsDialog.h"
#include "mail/Inetmail/SendMail.h"
#include "platform/ui/Application.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/ModalResult.h"

#include <utility>

namespace gorvane {
namespace {

using platform::ui::RunGuarded;

// Replies to the notice go nowhere: the person who gets it is the one being shut out.
constexpr const char* kReplyToHeader = "Reply-To: nobody@example.org";
constexpr const char* kSubject = "You have been ignored!";
constexpr std::uint16_t kSmtpPort = 25;
// A send that makes no progress for this long is given up: the shortest time a mail client
// must wait for a server's reply (twice that for the reply to the message).
constexpr std::int32_t kReplyLimitSeconds = 5 * 60;

} // namespace

void TfrmMain::SetupSendMail1()
{
    SendMail1 = std::make_unique<mail::SendMail>();
    SendMail1->setSubject(kSubject);
    SendMail1->setSMTP_Port(kSmtpPort);
    SendMail1->setHeaders({kReplyToHeader});
    SendMail1->setKeepConnectionOpen(false);
    SendMail1->setTimeoutConnect(0);
    SendMail1->setTimeoutArp(0);
    SendMail1->setTimeoutReply(kReplyLimitSeconds);
    SendMail1->OnMailInfo = [this](platform::component::TComponent* sender, mail::SendMailInfo info, const std::string& addinfo) {
        RunGuarded([&] { SendMail1MailInfo(sender, info, addinfo); });
    };
    SendMail1->OnMailError = [this](platform::component::TComponent* sender, mail::SendMailError error, const std::string& addinfo) {
        RunGuarded([&] { SendMail1MailError(sender, error, addinfo); });
    };
    SendMail1->OnDone = [this](platform::component::TComponent* sender) { RunGuarded([&] { SendMail1Done(sender); }); };
}

// The continuation of "Reject!" once the rule is written. The running send's properties are
// never written while it is busy: the sender still reads them for the steps it has not come to,
// so a later notice waits for the running one to end.
void TfrmMain::BeginNotification(const std::string& address)
{
    notify::Notification notification = notify::PrepareNotification(settings_, address);
    if (SendMail1->Busy() || !held_.empty()) {
        held_.push_back(std::move(notification));
        return;
    }
    StartNotification(notification);
}

void TfrmMain::StartNotification(const notify::Notification& notification)
{
    SendMail1->setSMTP_Server(notification.Server);
    SendMail1->setFROM_Name(notification.FromName);
    SendMail1->setFROM_Address(notification.FromAddress);
    SendMail1->setTO_Name(notification.Recipient);
    SendMail1->setTO_Address(notification.Recipient);
    SendMail1->setMailText(notification.Lines);
    SendMail1->setSMTP_Port(notification.Port);
    SendMail1->setSecurity(notification.Security);
    SendMail1->setUserName(notification.UserName);
    SendMail1->setPassword(notification.UserName.empty() ? std::string() : Options()->PasswordFor(notification.Server, notification.UserName));
    SendMail1->setTrustedFingerprint(Options()->TrustedFingerprint(notification.Server, notification.Port));
    current_ = notification;
    SendMail1->setAction(mail::TMailAction::Send_Mail);
}

void TfrmMain::StartNextHeld()
{
    if (held_.empty())
        return;
    const notify::Notification next = std::move(held_.front());
    held_.pop_front();
    SetCaption(captions::kSendingMail);
    StartNotification(next);
}

void TfrmMain::ShowSendError(mail::SendMailError error, const std::string& addinfo)
{
    const notify::SendErrorBox* box = notify::SendErrorBoxFor(error);
    if (!box)
        return;
    std::string text = notify::SendErrorText(*box, addinfo);
    if (!current_.Recipient.empty()) {
        text += "\n\n" + notify::NoticeNotSentText(current_.Recipient, current_.Server, current_.Port);
        notify::TellOnDesktop(notify::NoticeFailedSummary(),
                              notify::NoticeFailedBody(current_.Recipient, current_.Server, current_.Port,
                                                       notify::SendErrorCaption(*box)));
    }
    platform::ui::ShowMessageBox({nullptr, text, notify::SendErrorCaption(*box), platform::ui::MessageIcon::Stop});
}

void TfrmMain::SendMail1MailInfo(platform::component::TComponent*, mail::SendMailInfo info, const std::string& addinfo)
{
    switch (info) {
    case mail::Info_Connected:
    case mail::Info_Resolved:
        SetCaption(captions::kConnectedTo + addinfo);
        break;
    case mail::Info_Disconnected:
        SetCaption(captions::kDisconnected);
        break;
    case mail::Info_MailSent:
        SetCaption(captions::kMessageSent);
        notify::TellOnDesktop(notify::NoticeSentSummary(),
                              notify::NoticeSentBody(current_.Recipient, current_.Server, current_.Port));
        break;
    case mail::Info_RecipientRejected:
        SetCaption(captions::kRecipient + addinfo + captions::kRejected);
        break;
    case mail::Info_Recipient:
        SetCaption(captions::kTo + addinfo);
        break;
    case mail::Info_BodySize:
        BodyTotal = notify::ReadDecimal(addinfo).value_or(BodyTotal);
        break;
    case mail::Info_BodyProgress:
        BodySent = notify::ReadDecimal(addinfo).value_or(BodySent);
        if (const auto percent = notify::ProgressPercent(BodySent, BodyTotal))
            SetCaption(captions::kSendingMessage + *percent);
        break;
    case mail::Info_Resolving:
        SetCaption(captions::kResolving + addinfo);
        break;
    default:
        break;
    }
}

void TfrmMain::SendMail1MailError(platform::component::TComponent*, mail::SendMailError error, const std::string& addinfo)
{
    if (error == mail::Error_CertificateUntrusted) {
        AskToTrustCertificate();
        return;
    }
    // The server's reply, without the sender's own lead-in.
    const std::string kLoginRefused = "Login refused: ";
    if (error == mail::Error_LoginRefused && addinfo.starts_with(kLoginRefused))
        ShowSendError(error, "The server said: " + addinfo.substr(kLoginRefused.size()));
    else
        ShowSendError(error, addinfo);
}

void TfrmMain::AskToTrustCertificate()
{
    const net::CertificateInfo& certificate = SendMail1->ServerCertificate();
    if (!TrustCertificateOf(current_.Server, current_.Port, certificate)) {
        ShowSendError(mail::Error_CertificateUntrusted, certificate.Problem);
        return;
    }
    // The notice goes again, next, now with the certificate trusted.
    held_.push_front(current_);
}

bool TfrmMain::TrustCertificateOf(const std::string& server, std::uint16_t port, const net::CertificateInfo& certificate)
{
    const std::string question =
        "The certificate of the mail server " + server + ":" + std::to_string(port) + " is not trusted: " +
        certificate.Problem + ".\n\nSHA-256 fingerprint: " + certificate.Fingerprint + "\nSubject: " +
        certificate.Subject + "\nIssuer: " + certificate.Issuer +
        "\n\nTrust this certificate for this server from now on? Do so only if you know it to be your "
        "server's: anyone between you and the server could show you a certificate like this one.";
    const int answer = platform::ui::ShowMessageBox({nullptr, question, "Certificate Not Trusted",
                                                     platform::ui::MessageIcon::Question,
                                                     platform::ui::MessageButtons::YesNo});
    if (answer != platform::ui::mrYes || certificate.Fingerprint.empty())
        return false;
    Options()->TrustCertificate(server, port, certificate.Fingerprint);
    return true;
}

void TfrmMain::SendMail1Done(platform::component::TComponent*)
{
    SetCaption(captions::kDone);
    StartNextHeld();
}

} // namespace gorvane
