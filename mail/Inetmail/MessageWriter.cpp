// The message itself, written after the server's reply to DATA: the header lines, the body
// (quoted-printable when it needs to be), feed text and the attachments' parts.
#include "mail/Inetmail/SendMail.h"

#include "mail/Inetmail/HeaderStamps.h"
#include "mime/Base64Part.h"
#include "mime/HeaderWord.h"
#include "mime/QuotedPrintable.h"

#include <QDateTime>

namespace mail {
namespace {

constexpr const char* kBoundary = "==============ghyurgtfy573======___";
constexpr const char* kTextPlain = "Content-Type: text/plain; charset=\"us-ascii\"";
constexpr const char* kQuotedPrintable = "Content-Transfer-Encoding: quoted-printable";
constexpr std::size_t kBodyBlock = 2048;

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

bool NeedsQuotedPrintable(const std::string& body)
{
    for (const char c : body) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte != '\r' && byte != '\n' && (byte < 32 || byte > 126))
            return true;
    }
    return false;
}

} // namespace

void SendMail::WriteMessage()
{
    InData = true;
    Transparency.Reset();
    Boundary = kBoundary;
    const std::string body = BodyText(FMailText);
    if (!WriteHeader(body))
        return;
    if (!FAttachments.empty() && !FMailText.empty()) {
        SendLine("--" + Boundary);
        SendLine(kTextPlain);
        if (BodyIsQP)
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
    SendLine("From: " + mime::EncodeHeaderWord(FFROM_Name) + " <" + FFROM_Address + ">");
    SendLine("Date: " + FormatDateTime(QDateTime::currentDateTime()));
    SendLine("Message-ID: " + MakeMessageId(MessageIdDomain()));
    // The lists are read entry by entry, as they stand when each line's turn comes.
    for (std::size_t i = 0; i < FListTo.size(); ++i) {
        if (Stopped())
            return false;
        const Recipient to = SplitRecipient(FListTo[i]);
        if (to.Name.empty())
            SendLine("To: " + to.Mailbox + ";");
        else
            SendLine("To: " + mime::EncodeHeaderWord(to.Name) + " <" + to.Mailbox + ">");
    }
    for (std::size_t i = 0; i < FListcc.size(); ++i) {
        if (Stopped())
            return false;
        const Recipient cc = SplitRecipient(FListcc[i]);
        if (cc.Name.empty())
            SendLine("cc: " + cc.Mailbox);
        else
            SendLine("cc: " + mime::EncodeHeaderWord(cc.Name) + " <" + cc.Mailbox + ">");
    }
    if (!FSubject.empty())
        SendLine(mime::EncodeHeaderLine("Subject: " + FSubject));
    SendLine("Mime-Version: 1.0");
    BodyIsQP = NeedsQuotedPrintable(body);
    if (FAttachments.empty()) {
        SendLine(kTextPlain);
        if (BodyIsQP)
            SendLine(kQuotedPrintable);
    } else {
        SendLine("Content-Type: multipart/mixed; boundary=\"" + Boundary + "\"");
    }
    for (std::size_t i = 0; i < FHeaders.size(); ++i)
        SendLine(mime::EncodeHeaderLine(FHeaders[i]));
    SendLine("");
    return true;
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
    Feeding = true;
    while (Feeding) {
        FeedText.clear();
        feed(this, FeedText);
        if (FeedText.empty()) {
            Feeding = false;
            continue;
        }
        total += static_cast<std::int64_t>(FeedText.size());
        RaiseInfo(Info_BodyProgress, std::to_string(total));
        SendString(FeedText);
    }
}

bool SendMail::WriteBody(const std::string& body)
{
    RaiseInfo(Info_BodySize, std::to_string(body.size()));
    QPColumn = 0;
    for (std::size_t sent = 0; sent < body.size();) {
        // Whole blocks are where the writer stops; a cancelled send sends nothing anyway.
        if (Stopped() && body.size() - sent >= kBodyBlock)
            return false;
        const std::size_t count = std::min(kBodyBlock, body.size() - sent);
        if (BodyIsQP)
            SendQuotedPrintable(body.data() + sent, static_cast<std::int32_t>(count));
        else
            SendBuffer(body.data() + sent, static_cast<std::int32_t>(count));
        sent += count;
        // A block cut short by the end of the send was not sent: no progress to report.
        if (!Stopped())
            RaiseInfo(Info_BodyProgress, std::to_string(sent));
    }
    SendLine("");
    return true;
}

void SendMail::SendQuotedPrintable(const char* block, std::int32_t count)
{
    if (count <= 0)
        return;
    std::vector<char> encoded(mime::QuotedPrintableCapacity(static_cast<std::size_t>(count)));
    const std::size_t length =
        mime::EncodeQuotedPrintable(block, static_cast<std::size_t>(count), QPColumn, encoded.data());
    SendBuffer(encoded.data(), static_cast<std::int32_t>(length));
}

void SendMail::WriteAttachments()
{
    // A local class may use what the member function may: the component's sending operations.
    class AttachmentSink final : public mime::PartSink {
    public:
        explicit AttachmentSink(SendMail& mail) : mail_(mail) {}
        bool Cancelled() const override { return mail_.Stopped(); }
        void SendLine(std::string_view text) override { mail_.SendLine(text); }
        void AttachmentBegin(const std::string& path) override { mail_.RaiseInfo(Info_AttachmentBegin, path); }
        void AttachmentSize(std::int64_t bytes) override
        {
            mail_.RaiseInfo(Info_AttachmentSize, std::to_string(bytes));
        }
        void AttachmentProgress(std::int64_t bytes) override
        {
            if (mail_.OnMailInfo)
                mail_.RaiseInfo(Info_AttachmentProgress, std::to_string(bytes));
        }

    private:
        SendMail& mail_;
    };

    AttachmentSink sink(*this);
    for (std::size_t i = 0; i < FAttachments.size(); ++i) {
        if (Stopped())
            return;
        const std::string entry = FAttachments[i];
        if (!mime::WriteBase64Part(sink, Boundary, entry, "", "application/octet-stream", "", "attachment"))
            RaiseInfo(Info_AttachmentFailed, entry);
    }
    SendLine("--" + Boundary + "--");
    SendLine("");
}

void SendMail::EndData()
{
    // Data that does not end with a line end (feed text may not) would hide the "." in its
    // last line, and the server would wait for an end that never comes.
    if (!Transparency.AtLineStart())
        SendString("\r\n");
    InData = false;
    SendLine(".");
}

} // namespace mail
