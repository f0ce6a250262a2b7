// A ready message, sent as it stands after the server's reply to DATA: its lines with CR LF, a
// Date and a Message-ID where it has none, and without its Bcc fields, which would show the
// blind copies to everyone.
#include "mail/Inetmail/HeaderStamps.h"
#include "mail/Inetmail/SendMail.h"

#include <algorithm>

namespace mail {
namespace {

constexpr std::size_t kBlock = 2048;

} // namespace

bool SendMail::CheckReadyMessage()
{
    // What is checked is what is sent, whatever a handler sets in between.
    Current.readyLines = FReadyMessage;
    Current.ready = !Current.readyLines.empty();
    Current.readyParts = ReadReadyMessage(Current.readyLines);
    if (!Current.ready || Current.readyParts.fault == ReadyMessageFault::None)
        return true;
    RaiseError(Error_MessageUnsendable, ReadyMessageFaultText(Current.readyParts));
    CancelSend();
    return false;
}

bool SendMail::EightBitParameters(std::string& parameters)
{
    // A header in UTF-8 is RFC 6532's, which only SMTPUTF8 carries; 8-bit text in the body
    // needs 8BITMIME, which SMTPUTF8 implies (RFC 6531 3.1).
    if (Current.readyParts.eightBitHeader && !FCapabilities.SmtpUtf8) {
        EndSubmission(Error_MessageUnsendable, "The server does not offer SMTPUTF8, which the message's header in UTF-8 needs");
        return false;
    }
    if (EightBitMessage() && !FCapabilities.EightBitMime && !FCapabilities.SmtpUtf8) {
        EndSubmission(Error_MessageUnsendable, "The server does not offer 8BITMIME, which the message's 8-bit text needs");
        return false;
    }
    if (EightBitMessage())
        parameters += " BODY=8BITMIME";
    // RFC 6531 3.4: a transaction with a UTF-8 header or mailbox says so, once.
    if (Current.readyParts.eightBitHeader || !Current.utf8Mailbox.empty())
        parameters += " SMTPUTF8";
    return true;
}

void SendMail::WriteReadyMessage()
{
    Current.inData = true;
    Transparency.Reset();
    const TStrings& lines = Current.readyLines;
    std::string text;
    const auto addLine = [&text](std::string_view line) {
        text += line;
        text += "\r\n";
    };
    for (const ReadyField& field : Current.readyParts.fields) {
        if (IsNamed(field, "Bcc"))
            continue;
        for (std::size_t i = 0; i < field.lineCount; ++i)
            addLine(lines[field.firstLine + i]);
    }
    if (!FindField(Current.readyParts, "Date"))
        addLine("Date: " + DateNow());
    if (!FindField(Current.readyParts, "Message-ID"))
        addLine("Message-ID: " + MakeMessageId(MessageIdDomain()));
    addLine("");
    for (std::size_t i = Current.readyParts.bodyLine; i < lines.size(); ++i)
        addLine(lines[i]);
    Current.readyLines = TStrings();

    RaiseInfo(Info_BodySize, std::to_string(text.size()));
    for (std::size_t sent = 0; sent < text.size() && !Stopped();) {
        const std::size_t count = std::min(kBlock, text.size() - sent);
        SendBuffer(text.data() + sent, static_cast<std::int32_t>(count));
        sent += count;
        if (!Stopped())
            RaiseInfo(Info_BodyProgress, std::to_string(sent));
    }
}

} // namespace mail
