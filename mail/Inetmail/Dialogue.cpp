// The SMTP dialogue: what each reply of the server moves on to, one handler a step, and the
// commands of the plain dialogue that those handlers send.
#include "mail/Inetmail/SendMail.h"

#include "mail/Inetmail/HeloName.h"

namespace mail {
namespace {

bool IsNegative(const std::string& line)
{
    return line[0] == '4' || line[0] == '5' || line[0] == '-';
}

// Only the last line of a reply moves the dialogue on.
bool IsLastLine(const std::string& line)
{
    return !(line.size() >= 4 && line[3] == '-');
}

} // namespace

void SendMail::ProcessReply(const std::string& line)
{
    KeepReplyLine(line);
    RaiseInfo(Info_Reply, line);
    // A bare line end carries neither a code nor a continuation mark.
    if (line.empty())
        return;
    switch (Current.step) {
    case Step::Ehlo:
        TakeEhloReply(line);
        return;
    case Step::StartTls:
        TakeStartTlsReply(line);
        return;
    case Step::Handshake:
        // Nothing of the dialogue comes before the handshake is done.
        return;
    case Step::LoginName:
    case Step::LoginPassword:
    case Step::Login:
        TakeLoginReply(line);
        return;
    default:
        break;
    }

    // The plain dialogue judges a reply by its first character alone.
    if (IsNegative(line)) {
        if (Current.quitting) {
            EndAfterQuit();
            return;
        }
        if (Current.step != Step::Recipient) {
            RaiseError(Error_UnexpectedResponse, "Unexpected response: " + line);
            CancelSend();
            return;
        }
        RaiseInfo(Info_RecipientRejected, Current.currentRecipient);
    }
    // The lines before a reply's last are no progress, or a server could hold the send for
    // ever one line at a time.
    if (!IsLastLine(line))
        return;
    Session.Progress();
    switch (Current.step) {
    case Step::Greeting:
        TakeGreeting();
        break;
    case Step::Hello:
        SendMailFrom();
        break;
    case Step::Sender:
        TakeSenderReply();
        break;
    case Step::Recipient:
        TakeRecipientReply(line);
        break;
    case Step::Data:
        TakeDataReply();
        break;
    case Step::Message:
        TakeMessageReply();
        break;
    case Step::Quit:
        EndAfterQuit(true);
        break;
    default:
        break;
    }
}

void SendMail::TakeGreeting()
{
    if (UsesExtensions())
        SendEhlo();
    else
        SendHelo();
}

void SendMail::TakeSenderReply()
{
    SendNextRecipient();
}

void SendMail::TakeRecipientReply(const std::string& line)
{
    if (Current.cancelled)
        return;
    if (IsNegative(line))
        Current.lastRefusal = line;
    else
        ++Current.recipientsAccepted;
    if (Current.nextRecipient < Current.envelope.size())
        SendNextRecipient();
    else if (Current.recipientsAccepted == 0)
        EndWithoutRecipients();
    else
        SendData();
}

void SendMail::TakeDataReply()
{
    if (Current.ready)
        WriteReadyMessage();
    else
        WriteMessage();
    if (!Stopped())
        EndData();
}

void SendMail::TakeMessageReply()
{
    if (Current.cancelled)
        return;
    RaiseInfo(Info_MailSent, {});
    Current.finished = true;
    if (FKeepConnectionOpen) {
        PostDone();
        return; // the next send starts here, without a greeting
    }
    SendQuit();
}

void SendMail::SendHelo()
{
    SetStep(Step::Hello);
    SendLine("HELO " + HeloName(GetLocalHostName(), GetLocalAddress()));
}

void SendMail::SendNextRecipient()
{
    const std::string mailbox = Current.envelope[Current.nextRecipient++];
    Current.currentRecipient = mailbox;
    if (SendRcptTo(mailbox))
        RaiseInfo(Info_Recipient, mailbox);
}

void SendMail::SendData()
{
    SetStep(Step::Data);
    SendLine("DATA");
}

void SendMail::SendQuit()
{
    SetStep(Step::Quit);
    Current.quitting = true;
    SendLine("QUIT");
}

void SendMail::EndWithoutRecipients()
{
    // DATA would only be refused: say why the message cannot go, and take leave.
    RaiseError(Error_NoRecipients, Current.lastRefusal);
    SendLine("QUIT");
    CancelSend();
}

} // namespace mail
