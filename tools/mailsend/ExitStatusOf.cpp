#include "tools/mailsend/ExitStatusOf.h"

#include "tools/mailsend/ExitStatus.h"

#include <array>

namespace tools::mailsend {
namespace {

namespace status = exit_status;
using mail::TAwaitedReply;

// The errors whose status does not depend on the server's reply.
struct Row {
    mail::SendMailError error;
    int status;
};
constexpr std::array kFixed = {
    Row{mail::Error_WinsockInit, status::kUnavailable},
    Row{mail::Error_NetworkDown, status::kUnavailable},
    Row{mail::Error_InvalidAddress, status::kUnavailable},
    Row{mail::Error_Internal, status::kInternal},
    Row{mail::Error_General, status::kInputOutput},
    // The line broke in the middle of the dialogue: a send tried again may well go through.
    Row{mail::Error_ConnectionAborted, status::kTryAgain},
    Row{mail::Error_ConnectionReset, status::kTryAgain},
    Row{mail::Error_PrematureDisconnect, status::kTryAgain},
    Row{mail::Error_Timeout, status::kTryAgain},
    Row{mail::Error_Cancelled, status::kTryAgain},
    Row{mail::Error_OutOfSockets, status::kTryAgain},
    Row{mail::Error_NetworkUnreachable, status::kUnavailable},
    Row{mail::Error_AddressNotAvailable, status::kUnavailable},
    Row{mail::Error_ConnectionRefused, status::kUnavailable},
    Row{mail::Error_HostUnreachable, status::kUnavailable},
    Row{mail::Error_Other, status::kInputOutput},
    Row{mail::Error_ResolveFailed, status::kUnknownHost},
    Row{mail::Error_TlsNotOffered, status::kUnavailable},
    // Taking the certificate is the user's choice to make (--trust-fingerprint), as a login is.
    Row{mail::Error_CertificateUntrusted, status::kLoginRefused},
    Row{mail::Error_LoginNotOffered, status::kUnavailable},
    // 8-bit text for a server that does not offer to carry it.
    Row{mail::Error_MessageUnsendable, status::kBadMessage},
    // The command line asked for a login over plain text.
    Row{mail::Error_LoginNeedsEncryption, status::kUsage},
};

// A reply of the server that ended the send: a 4xx one may be tried again, a 5xx one refused
// what the server was answering, anything else is no SMTP reply.
int StatusOfReply(const SendFailure& failure)
{
    if (TemporaryReply(failure.reply))
        return status::kTryAgain;
    if (!PermanentReply(failure.reply))
        return status::kProtocol;
    switch (failure.awaited) {
    case TAwaitedReply::Greeting:
    case TAwaitedReply::Hello:
    case TAwaitedReply::StartTls:
        return status::kUnavailable;
    case TAwaitedReply::Sender:
    case TAwaitedReply::Data:
    case TAwaitedReply::Message:
        return status::kBadMessage;
    case TAwaitedReply::Recipient:
        return status::kRecipientRefused;
    case TAwaitedReply::Login:
        return status::kLoginRefused;
    case TAwaitedReply::None:
    case TAwaitedReply::Quit:
        break;
    }
    return status::kProtocol;
}

int StatusOfRefusals(const Refusals& refusals)
{
    // One recipient refused for good is not helped by a second try, which would reach the
    // others again.
    if (refusals.permanent > 0)
        return status::kRecipientRefused;
    return refusals.temporary > 0 ? status::kTryAgain : status::kSent;
}

} // namespace

void CountRefusal(Refusals& refusals, const std::string& reply)
{
    ++(TemporaryReply(reply) ? refusals.temporary : refusals.permanent);
}

int ExitStatusOf(const std::optional<SendFailure>& failure, const Refusals& refusals)
{
    if (!failure)
        return StatusOfRefusals(refusals);
    switch (failure->error) {
    case mail::Error_NoRecipients:
        // Every recipient refused, or else a mailbox that this server cannot be given.
        if (refusals.permanent + refusals.temporary > 0)
            return StatusOfRefusals(refusals);
        return status::kBadMessage;
    case mail::Error_UnexpectedResponse:
        return StatusOfReply(*failure);
    case mail::Error_LoginRefused:
        return TemporaryReply(failure->reply) ? status::kTryAgain : status::kLoginRefused;
    case mail::Error_TlsFailed:
        // The server's no to STARTTLS, or a handshake that went wrong.
        return failure->awaited == TAwaitedReply::StartTls ? StatusOfReply(*failure) : status::kProtocol;
    default:
        break;
    }
    for (const Row& row : kFixed)
        if (row.error == failure->error)
            return row.status;
    return status::kInternal;
}

bool TemporaryReply(const std::string& reply)
{
    return !reply.empty() && reply[0] == '4';
}

bool PermanentReply(const std::string& reply)
{
    return !reply.empty() && reply[0] == '5';
}

} // namespace tools::mailsend
