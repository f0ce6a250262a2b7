// The message itself, written after the server's reply to DATA: the header lines, the body
// (quoted-printable when it needs to be), feed text and the attachments' parts.
#include "mail/Inetmail/SendMail.h"

#include "mail/Inetmail/HeaderStamps.h"
#include "mail/Inetmail/RunningDecimal.h"
#include "mime/Base64Part.h"
#include "mime/Charset.h"
#include "mime/HeaderWord.h"
#include "mime/QuotedPrintable.h"

namespace mail {
namespace {

constexpr const char* kBoundary = "==============ghyurgtfy573======___";
constexpr const char* kQuotedPrintable = "Content-Transfer-Encoding: quoted-printable";
constexpr std::size_t kBodyBlock = 2048;
// RFC 5322, section 2.1.1: the longest line, without its CR LF, that a server must take.
constexpr std::size_t kMostLineOctets = 998;

std::string TextPlain(const std::string& body)
{
    return "Content-Type: text/plain; charset=\"" + std::string(mime::CharsetOf(body)) + "\"";
}

// The body as one text, every line ending with CR LF, up to its first zero byte.
std::string BodyText(const TStrings& lines)
{
    std::string text;
    for (const std::string& line : lines) {
        text += line;
        text += "\r\n";
    }
    return text.substr(0, text.find('\0'));
}

// A byte outside printable ASCII, or a line too long for a server to take as it is.
bool NeedsQuotedPrintable(const std::string& body)
{
    std::size_t lineLength = 0;
    for (const char c : body) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte == '\r' || byte == '\n') {
            lineLength = 0;
            continue;
        }
        if (byte < 32 || byte > 126 || ++lineLength > kMostLineOctets)
            return true;
    }
    return false;
}

// "name <mailbox>" as the pieces of an address field, the name a phrase; the mailbox alone
// when there is no name.
mime::HeaderPieces MailboxPieces(const Recipient& recipient, std::size_t headLength, std::size_t tailLength)
{
    if (recipient.Name.empty())
        return {recipient.Mailbox};
    return mime::NamedMailbox(recipient.Name, "<" + recipient.Mailbox + ">", headLength, tailLength);
}

} // namespace

void SendMail::WriteMessage()
{
    Current.inData = true;
    Transparency.Reset();
    const std::string body = BodyText(FMailText);
    if (!WriteHeader(body))
        return;
    if (!FAttachments.empty() && !FMailText.empty()) {
        SendLine(std::string("--") + kBoundary);
        SendLine(TextPlain(body));
        if (Current.bodyIsQuotedPrintable)
            SendLine(kQuotedPrintable);
        SendLine("");
    }
    if (OnFeedData)
        WriteFeedText();
    if (!FMailText.empty() && !WriteBody(body))
        return;
    if (!FAttachments.empty())
        WriteAttachments();
}

bool SendMail::WriteHeader(const std::string& body)
{
    // Without a name the line keeps its two spaces before the "<".
    const std::string fromHead = "From: ";
    const std::string fromAddress = "<" + FFROM_Address + ">";
    if (FFROM_Name.empty())
        SendLine(fromHead + " " + fromAddress);
    else
        SendLines(mime::FoldHeader(fromHead, mime::NamedMailbox(FFROM_Name, fromAddress, fromHead.size(), 0), ""));
    SendLine("Date: " + DateNow());
    SendLine("Message-ID: " + MakeMessageId(MessageIdDomain()));
    if (!WriteAddressField("To: ", Current.headerTo) || !WriteAddressField("cc: ", Current.headerCc))
        return false;
    if (!FSubject.empty())
        SendLines(mime::EncodeHeaderLine("Subject: " + FSubject));
    SendLine("Mime-Version: 1.0");
    Current.bodyIsQuotedPrintable = NeedsQuotedPrintable(body);
    if (FAttachments.empty()) {
        SendLine(TextPlain(body));
        if (Current.bodyIsQuotedPrintable)
            SendLine(kQuotedPrintable);
    } else {
        SendLine(std::string("Content-Type: multipart/mixed; boundary=\"") + kBoundary + "\"");
    }
    for (std::size_t i = 0; i < FHeaders.size(); ++i)
        SendLines(mime::EncodeHeaderLine(FHeaders[i]));
    SendLine("");
    return true;
}

bool SendMail::WriteAddressField(std::string_view name, const TStrings& entries)
{
    // One field for the whole list (RFC 5322 allows one of each), a recipient a line.
    for (std::size_t i = 0; i < entries.size(); ++i) {
        if (Stopped())
            return false;
        const std::string_view head = i == 0 ? name : std::string_view(" ");
        const std::string_view tail = i + 1 < entries.size() ? "," : "";
        SendLines(mime::FoldHeader(head, MailboxPieces(SplitRecipient(entries[i]), head.size(), tail.size()), tail));
    }
    return true;
}

void SendMail::SendLines(const std::vector<std::string>& lines)
{
    for (const std::string& line : lines)
        SendLine(line);
}

std::string SendMail::MessageIdDomain()
{
    std::string domain = MailboxDomain(FFROM_Address);
    if (domain.empty())
        domain = GetLocalHostName();
    return IsDotAtom(domain) ? domain : "localhost";
}

void SendMail::WriteFeedText()
{
    // The handler may assign another one while it runs; this call keeps the one it started.
    const TSendMailEvent feed = OnFeedData;
    std::int64_t total = 0;
    for (std::string text;;) {
        text.clear();
        {
            const InHandler running = Session.HandlerRunning();
            feed(this, text);
        }
        if (text.empty())
            break;
        total += static_cast<std::int64_t>(text.size());
        RaiseInfo(Info_BodyProgress, std::to_string(total));
        SendString(text);
    }
}

bool SendMail::WriteBody(const std::string& body)
{
    RaiseInfo(Info_BodySize, std::to_string(body.size()));
    mime::QuotedPrintableState state;
    for (std::size_t sent = 0; sent < body.size();) {
        // Whole blocks are where the writer stops; a cancelled send sends nothing anyway.
        if (Stopped() && body.size() - sent >= kBodyBlock)
            return false;
        const std::size_t count = std::min(kBodyBlock, body.size() - sent);
        if (Current.bodyIsQuotedPrintable)
            SendQuotedPrintable(body.data() + sent, static_cast<std::int32_t>(count), state);
        else
            SendBuffer(body.data() + sent, static_cast<std::int32_t>(count));
        sent += count;
        // A block cut short by the end of the send was not sent: no progress to report.
        if (!Stopped())
            RaiseInfo(Info_BodyProgress, std::to_string(sent));
    }
    if (Current.bodyIsQuotedPrintable)
        FinishQuotedPrintable(state);
    SendLine("");
    return true;
}

void SendMail::SendQuotedPrintable(const char* block, std::int32_t count, mime::QuotedPrintableState& state)
{
    if (count <= 0)
        return;
    std::vector<char> encoded(mime::QuotedPrintableCapacity(static_cast<std::size_t>(count)));
    const std::size_t length =
        mime::EncodeQuotedPrintable(block, static_cast<std::size_t>(count), state, encoded.data());
    SendBuffer(encoded.data(), static_cast<std::int32_t>(length));
}

void SendMail::FinishQuotedPrintable(mime::QuotedPrintableState& state)
{
    char encoded[mime::QuotedPrintableCapacity(0)];
    const std::size_t length = mime::FinishQuotedPrintable(state, encoded);
    if (length > 0)
        SendBuffer(encoded, static_cast<std::int32_t>(length));
}

void SendMail::WriteAttachments()
{
    // A local class may use what the member function may: the component's sending operations.
    class AttachmentSink final : public mime::PartSink {
    public:
        explicit AttachmentSink(SendMail& mail) : mail_(mail) {}
        bool Cancelled() const override { return mail_.Stopped(); }
        void SendLine(std::string_view text) override { mail_.SendLine(text); }
        bool SendEncodedLines(const char* text, std::size_t lines, std::size_t lineLength, std::int64_t& progress,
                              std::int64_t bytesPerLine) override
        {
            for (std::size_t i = 0; i < lines; ++i) {
                if (mail_.Stopped())
                    break;
                const char* line = text + i * lineLength;
                progress += bytesPerLine;
                // While no one is shown the lines one by one (a pump may change that), they go
                // straight into the gathered lines, as SendLine would put them, their events
                // kept for a run when a handler of runs is assigned.
                if (mail_.Current.inData && lineLength <= OutgoingLines::kMostLine &&
                    (mail_.OnMailInfoLines || !mail_.OnMailInfo)) {
                    if (mail_.OnMailInfoLines)
                        mail_.KeepLineSending(line, lineLength, progress, bytesPerLine);
                    mail_.AppendDataLine(line, lineLength, true);
                } else {
                    mail_.SendLine(std::string_view(line, lineLength), true);
                }
                // A handler that the pump before the line assigned hears of its progress.
                if (mail_.OnMailInfoLines)
                    mail_.KeepLineProgress(line, lineLength, progress, bytesPerLine);
                else
                    AttachmentProgress(progress);
            }
            // The lines' text lasts only as long as this call.
            mail_.RaiseLineEvents();
            return !mail_.Stopped();
        }
        void AttachmentBegin(const std::string& path) override { mail_.RaiseInfo(Info_AttachmentBegin, path); }
        void AttachmentSize(std::int64_t bytes) override
        {
            mail_.RaiseInfo(Info_AttachmentSize, std::to_string(bytes));
        }
        void AttachmentProgress(std::int64_t bytes) override
        {
            if (mail_.OnMailInfo)
                mail_.RaiseInfo(Info_AttachmentProgress, progressText_.Of(bytes));
        }

    private:
        SendMail& mail_;
        // This send's own: a send started from inside a handler has a sink of its own.
        RunningDecimal progressText_;
    };

    AttachmentSink sink(*this);
    for (std::size_t i = 0; i < FAttachments.size(); ++i) {
        if (Stopped())
            return;
        const std::string entry = FAttachments[i];
        if (!mime::WriteBase64Part(sink, kBoundary, entry, "", "application/octet-stream", "", "attachment",
                                   FAttachmentsByHostPath ? mime::AttachmentPath::Host : mime::AttachmentPath::Windows))
            RaiseInfo(Info_AttachmentFailed, entry);
    }
    SendLine(std::string("--") + kBoundary + "--");
    SendLine("");
}

void SendMail::EndData()
{
    // Data that does not end with a line end (feed text may not) would hide the "." in its
    // last line, and the server would wait for an end that never comes.
    if (!Transparency.AtLineStart())
        SendString("\r\n");
    Current.inData = false;
    SetStep(Step::Message);
    SendLine(".");
    // RFC 5321 gives the server twice the time of any other reply to take the message.
    Session.Progress(2);
}

} // namespace mail
