// The envelope: the mailboxes of "MAIL FROM:<" and "RCPT TO:<", each checked before a send
// connects and again as it goes on the wire, so that no property can add a recipient or a
// parameter to a command.
#include "mail/Inetmail/Mailbox.h"
#include "mail/Inetmail/SendMail.h"

namespace mail {
namespace {

std::string InvalidText(const std::string& text, bool sender)
{
    return (sender ? "Invalid sender mailbox: " : "Invalid recipient mailbox: ") + text;
}

std::string NoSmtpUtf8Text(const std::string& text)
{
    return "The server does not offer SMTPUTF8, which the mailbox " + text + " needs";
}

} // namespace

bool SendMail::CheckEnvelope()
{
    std::string failure;
    const auto check = [&](const std::string& text, bool sender) {
        const std::optional<Mailbox> mailbox = Mailbox::Parse(text);
        if (!mailbox)
            failure = InvalidText(text, sender);
        else if (mailbox->NeedsSmtpUtf8() && Current.utf8Mailbox.empty())
            Current.utf8Mailbox = text;
        return mailbox.has_value();
    };
    // An empty sender is the null reverse path, "MAIL FROM:<>" (RFC 5321 4.5.5).
    bool good = FFROM_Address.empty() || check(FFROM_Address, true);
    for (std::size_t i = 0; good && i < Current.envelope.size(); ++i)
        good = check(Current.envelope[i], false);
    if (!good) {
        RaiseError(Error_NoRecipients, failure);
        CancelSend();
    }
    return good;
}

void SendMail::SendMailFrom()
{
    SetStep(Step::Sender);
    // The sender may have changed in a handler since the send began.
    std::optional<Mailbox> from;
    if (!FFROM_Address.empty() && !(from = Mailbox::Parse(FFROM_Address))) {
        EndSubmission(Error_NoRecipients, InvalidText(FFROM_Address, true));
        return;
    }
    if (from && from->NeedsSmtpUtf8() && Current.utf8Mailbox.empty())
        Current.utf8Mailbox = from->Text();
    if (!Current.utf8Mailbox.empty() && !FCapabilities.SmtpUtf8) {
        EndSubmission(Error_NoRecipients, NoSmtpUtf8Text(Current.utf8Mailbox));
        return;
    }
    std::string parameters;
    if (!EightBitParameters(parameters))
        return;
    SendEnvelopeLine("MAIL FROM:<" + (from ? from->Text() : std::string()) + ">" + parameters);
}

bool SendMail::SendRcptTo(const std::string& text)
{
    SetStep(Step::Recipient);
    // Checked when the send began; read again for the form that goes on the wire.
    const std::optional<Mailbox> mailbox = Mailbox::Parse(text);
    if (!mailbox) {
        EndSubmission(Error_NoRecipients, InvalidText(text, false));
        return false;
    }
    SendEnvelopeLine("RCPT TO:<" + mailbox->Text() + ">");
    return !Current.cancelled;
}

} // namespace mail
