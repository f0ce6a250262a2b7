/*
 * Words a failed send as a sentence for the user, chosen by the error code. FailureLine handles in
 * its switch the errors whose wording depends on the reply, the refusals or other details; the
 * others are looked up in kPlain, and what is not there gets a general sentence. RefusalLine does
 * the same for a single refused recipient. A sentence is translated first and filled in
 * afterwards, and text from the options, the server or the details is escaped before it goes in,
 * so that it cannot break the line.
 */
#include "tools/mailsend/FailureText.h"

#include "platform/ansi/Ansi.h"
#include "tools/mailsend/EventLine.h"

#include "platform/translation/Translatable.h"
#include "platform/translation/Translate.h"

#include <array>
#include <string_view>

namespace tools::mailsend {
namespace {

using mail::TAwaitedReply;

using platform::translation::Substitute;

// To be applied once to a text: a second pass would double the backslashes that the first one
// wrote. Server and QuotedReply return text that is already escaped.
std::string Shown(std::string_view text)
{
    std::string escaped;
    AppendEscapedText(escaped, text);
    return escaped;
}

std::string Server(const Options& options)
{
    return Shown(options.server + ":" + std::to_string(options.port));
}

// The errors that say what failed in a sentence of their own.
struct Row {
    mail::SendMailError error;
    // The untranslated sentence. QT_TRANSLATE_NOOP only marks it for the translators, which lets
    // the table be constexpr; Tr looks the translation up when the row is used.
    const char* text;
};
// FailureLine fills these in with the server alone, so a sentence here may use %1 and no other
// place.
constexpr std::array kPlain = {
    Row{mail::Error_WinsockInit, QT_TRANSLATE_NOOP("mailsend", "%1: the sockets library could not be started")},
    Row{mail::Error_NetworkDown, QT_TRANSLATE_NOOP("mailsend", "%1: the network is down")},
    Row{mail::Error_InvalidAddress, QT_TRANSLATE_NOOP("mailsend", "%1: the address may not be connected to")},
    Row{mail::Error_ConnectionAborted, QT_TRANSLATE_NOOP("mailsend", "%1: the connection was aborted")},
    Row{mail::Error_ConnectionReset, QT_TRANSLATE_NOOP("mailsend", "%1: the server reset the connection")},
    Row{mail::Error_Timeout, QT_TRANSLATE_NOOP("mailsend", "%1: the look-up or the connection timed out")},
    Row{mail::Error_NetworkUnreachable, QT_TRANSLATE_NOOP("mailsend", "%1: the network is unreachable")},
    Row{mail::Error_AddressNotAvailable, QT_TRANSLATE_NOOP("mailsend", "%1: the address is not available")},
    Row{mail::Error_ConnectionRefused, QT_TRANSLATE_NOOP("mailsend", "%1: the connection was refused")},
    Row{mail::Error_ResolveFailed, QT_TRANSLATE_NOOP("mailsend", "%1: no address was found for the host name")},
    Row{mail::Error_PrematureDisconnect,
        QT_TRANSLATE_NOOP("mailsend", "%1: the server closed the connection before the message was sent")},
    Row{mail::Error_HostUnreachable, QT_TRANSLATE_NOOP("mailsend", "%1: the host is unreachable")},
    Row{mail::Error_TlsNotOffered, QT_TRANSLATE_NOOP("mailsend", "%1: the server does not offer STARTTLS")},
    Row{mail::Error_LoginNotOffered,
        QT_TRANSLATE_NOOP("mailsend", "%1: the server offers neither AUTH PLAIN nor AUTH LOGIN")},
    Row{mail::Error_LoginNeedsEncryption,
        QT_TRANSLATE_NOOP("mailsend", "%1: a password is sent only over an encrypted connection: "
                                      "give --security starttls or --security tls")},
};

// The context must be the one given to QT_TRANSLATE_NOOP above, and the source the bare sentence
// with its %1 still in it, or the look-up finds no translation.
std::string Tr(const char* source)
{
    return platform::translation::Translate("mailsend", source);
}

// A refusal of what the server was answering, in its own words.
std::string RefusalOf(const Options& options, const SendFailure& failure, const std::string& reply)
{
    // The reply parameter is the whole reply, joined and escaped by QuotedReply; failure.reply is
    // only its first line and is not used here.
    const std::string server = Server(options);
    switch (failure.awaited) {
    case TAwaitedReply::Greeting:
        return Substitute(Tr("%1: the server refused the session: %2"), {server, reply});
    case TAwaitedReply::Hello:
        return Substitute(Tr("%1: the server refused the greeting: %2"), {server, reply});
    case TAwaitedReply::Sender:
        return Substitute(Tr("%1: the server refused the sender <%2>: %3"), {server, Shown(options.fromAddress), reply});
    case TAwaitedReply::Data:
        return Substitute(Tr("%1: the server refused DATA: %2"), {server, reply});
    case TAwaitedReply::Message:
        return Substitute(Tr("%1: the server refused the message: %2"), {server, reply});
    case TAwaitedReply::StartTls:
        return Substitute(Tr("%1: the server refused STARTTLS: %2"), {server, reply});
    case TAwaitedReply::Login:
        return Substitute(Tr("%1: the server refused the login of %2: %3"), {server, Shown(options.user), reply});
    case TAwaitedReply::None:
    case TAwaitedReply::Recipient:
    case TAwaitedReply::Quit:
        // A refused recipient is worded by RefusalLine, so these share the general sentence below.
        break;
    }
    return Substitute(Tr("%1: unexpected reply from the server: %2"), {server, reply});
}

} // namespace

// Joins a reply of several lines into one, keeping the code of the first only: "550-5.1.1 No such"
// and "550 5.1.1 user" give "550 5.1.1 No such 5.1.1 user". No lines give an empty text.
std::string QuotedReply(const std::vector<std::string>& reply)
{
    std::string quoted;
    for (const std::string& line : reply) {
        if (quoted.empty()) {
            // "550-5.1.1 first" begins "550 5.1.1 first".
            quoted = line.size() >= 4 && line[3] == '-' ? line.substr(0, 3) + " " + line.substr(4) : line;
        } else {
            // The first four characters are the code and its separator. The min keeps substr from
            // throwing on a shorter line, such as a bare "550", which then adds just a space.
            quoted += " " + line.substr(std::min<std::size_t>(line.size(), 4));
        }
    }
    std::string escaped;
    AppendEscapedText(escaped, quoted);
    return escaped;
}

std::string FailureLine(const Options& options, const SendFailure& failure, const Refusals& refusals,
                        const FailureDetails& details)
{
    const std::string server = Server(options);
    const std::string reply = QuotedReply(details.reply);
    // Judged by the first digit of the reply's first line: "550 no" is a refusal, while "250 OK"
    // where something else was awaited is merely unexpected.
    const bool negative = TemporaryReply(failure.reply) || PermanentReply(failure.reply);
    switch (failure.error) {
    case mail::Error_UnexpectedResponse:
        // With no reply lines there is nothing to quote, so this comes before the sentences that
        // end in the reply.
        if (details.reply.empty())
            return Substitute(Tr("%1: the server sent a line longer than any reply may be"), {server});
        return negative ? RefusalOf(options, failure, reply)
                        : Substitute(Tr("%1: unexpected reply from the server: %2"), {server, reply});
    case mail::Error_LoginRefused:
        return RefusalOf(options, failure, reply);
    case mail::Error_TlsFailed:
        // Awaiting the answer to STARTTLS means that the server itself said no, and its reply
        // tells why; in other states the reason is in details.text.
        if (failure.awaited == TAwaitedReply::StartTls)
            return RefusalOf(options, failure, reply);
        return Substitute(Tr("%1: TLS failed: %2"), {server, Shown(details.text)});
    case mail::Error_CertificateUntrusted:
        return Substitute(Tr("%1: the server's certificate is not trusted (%2); to trust it all the same, give "
                  "--trust-fingerprint %3"), {server, Shown(details.certificateProblem), Shown(details.certificateFingerprint)});
    case mail::Error_Cancelled:
        return Substitute(Tr("%1: the server did not answer within %2 s"), {server, std::to_string(options.timeoutDialogue)});
    // Two counts meet here: with one permanent and two temporary refusals the sum is 3 and the
    // server is named as the cause; with none, the cause is in details.text.
    case mail::Error_NoRecipients:
        // Each refusal has had its line already.
        if (refusals.permanent + refusals.temporary > 0)
            return Substitute(Tr("%1: the server refused every recipient; nothing was sent"), {server});
        return Substitute(Tr("%1: the message cannot be sent: %2"), {server, Shown(details.text)});
    case mail::Error_MessageUnsendable:
        return Substitute(Tr("%1: the message cannot be sent to this server: %2"), {server, Shown(details.text)});
    default:
        break;
    }
    for (const Row& row : kPlain)
        if (row.error == failure.error)
            return Substitute(Tr(row.text), {server});
    // Reached by errors without a row in kPlain, such as Error_OutOfSockets; details.text then
    // carries the reason.
    return Substitute(Tr("%1: the connection failed: %2"), {server, Shown(details.text)});
}

std::string RefusalLine(const Options& options, const std::string& mailbox, const std::vector<std::string>& reply)
{
    // The mailbox is escaped here, but the reply is not passed through Shown again, as QuotedReply
    // has done it.
    return Substitute(Tr("%1: the server refused the recipient <%2>: %3"), {Server(options), Shown(mailbox), QuotedReply(reply)});
}

} // namespace tools::mailsend
