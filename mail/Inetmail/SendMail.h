#pragma once

#include "mail/Inetmail/Capabilities.h"
#include "mail/Inetmail/DataTransparency.h"
#include "mail/Inetmail/LineEvents.h"
#include "mail/Inetmail/MailCodes.h"
#include "mail/Inetmail/OutgoingLines.h"
#include "mail/Inetmail/ReadyMessage.h"
#include "mail/Inetmail/Recipient.h"
#include "mail/Session/ConnectionSession.h"
#include "mail/Session/ReplyLines.h"
#include "mime/QuotedPrintable.h"
#include "net/velasock/TlsChannel.h"
#include "net/velasock/VelaSocket.h"
#include "platform/secrets/Wipe.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// SendMail: sends one message at a time to an SMTP server, driven by the socket component's
// window messages. The application fills in the properties and writes Send_Mail into Action;
// progress and failures come back through OnMailInfo and OnMailError, and every send ends
// with OnDone, which arrives through a posted message. Nothing here throws to the application
// or touches a window.
namespace mail {

using TStrings = std::vector<std::string>;

class SendMail : public net::TVelaSocket {
public:
    explicit SendMail(TComponent* AOwner = nullptr);
    ~SendMail() override;

    // Published properties, in their declared order.
    const std::string& SMTP_Server() const { return ServerText; }
    // A text beginning with a digit is the server's dotted address, any other a host name;
    // an empty text keeps the server in use.
    void setSMTP_Server(const std::string& value) { SetServer(value); }
    const std::string& FROM_Name() const { return FFROM_Name; }
    void setFROM_Name(const std::string& value) { FFROM_Name = value; }
    const std::string& FROM_Address() const { return FFROM_Address; }
    void setFROM_Address(const std::string& value) { FFROM_Address = value; }
    const std::string& TO_Name() const { return FTO_Name; }
    void setTO_Name(const std::string& value) { FTO_Name = value; }
    const std::string& TO_Address() const { return FTO_Address; }
    void setTO_Address(const std::string& value) { FTO_Address = value; }
    const std::string& Subject() const { return FSubject; }
    void setSubject(const std::string& value) { FSubject = value; }
    std::uint16_t SMTP_Port() const { return Port; }
    void setSMTP_Port(std::uint16_t value) { Port = value; }
    // A command: Send_Mail starts a send, Cancel_SendMail cancels one. Reads as None.
    TMailAction Action() const { return TMailAction::None; }
    void setAction(TMailAction value);
    TSendMailInfoEvent OnMailInfo;
    // When assigned, takes the Info_Sending and Info_AttachmentProgress events of the lines
    // that an attachment's encoder hands over whole, in runs (LineEvents.h), in their place
    // among OnMailInfo's; the other events, the part's last line among them, still come one by
    // one. A cancel from its handler acts as one from the run's first event would.
    TSendMailLinesEvent OnMailInfoLines;
    TSendMailErrorEvent OnMailError;
    const TStrings& MailText() const { return FMailText; }
    void setMailText(const TStrings& value) { FMailText = value; }
    const TStrings& Listcc() const { return FListcc; }
    void setListcc(const TStrings& value) { FListcc = value; }
    const TStrings& ListBcc() const { return FListBcc; }
    void setListBcc(const TStrings& value) { FListBcc = value; }
    const TStrings& ListTo() const { return FListTo; }
    void setListTo(const TStrings& value) { FListTo = value; }
    const TStrings& Attachments() const { return FAttachments; }
    void setAttachments(const TStrings& value) { FAttachments = value; }
    // The attachments are named by host paths taken as exactly their bytes, as a command line
    // gives them, instead of by Windows paths (WinPath.h). False, the start value, for these.
    bool AttachmentsByHostPath() const { return FAttachmentsByHostPath; }
    void setAttachmentsByHostPath(bool value) { FAttachmentsByHostPath = value; }
    const TStrings& Headers() const { return FHeaders; }
    void setHeaders(const TStrings& value) { FHeaders = value; }
    TSendMailEvent OnFeedData;
    // A message written elsewhere, one line per entry, sent as it stands in place of the one
    // that the properties above lay out (ReadyMessageWriter.cpp): a Date and a Message-ID are
    // added when it has none, its Bcc fields are taken out, and the recipients come from the
    // lists alone. Empty, the start value, for none.
    const TStrings& ReadyMessage() const { return FReadyMessage; }
    void setReadyMessage(const TStrings& value) { FReadyMessage = value; }
    bool KeepConnectionOpen() const { return FKeepConnectionOpen; }
    void setKeepConnectionOpen(bool value) { FKeepConnectionOpen = value; }
    bool WinsockStarted() const { return Started; }
    void setWinsockStarted(bool value);
    std::string Version() const { return kVersion; }
    void setVersion(const std::string&) {}
    std::int32_t TimeoutConnect() const { return TVelaSocket::TimeoutConnect; }
    void setTimeoutConnect(std::int32_t seconds) { TVelaSocket::TimeoutConnect = seconds; }
    std::int32_t TimeoutArp() const { return TVelaSocket::TimeoutArp; }
    void setTimeoutArp(std::int32_t seconds) { TVelaSocket::TimeoutArp = seconds; }
    // The longest a send goes without progress before it is given up with Error_Cancelled, in
    // seconds: each reply of the server (the one to the final "." may take twice as long),
    // the look-up and the connection, each piece of the message that the socket takes. Lines
    // of a reply that is not yet complete are no progress, and time spent in the
    // application's handlers is not counted. 0, the start value, waits for ever.
    std::int32_t TimeoutReply() const { return Session.TimeoutReply(); }
    void setTimeoutReply(std::int32_t seconds) { Session.setTimeoutReply(seconds); }
    net::TNotifyEvent OnDone;

    // Submission to a provider. With neither security nor a user name the dialogue is the
    // plain one of port 25: HELO and no extensions, unless a mailbox is in UTF-8, which only a
    // server that offers SMTPUTF8 in its reply to EHLO is given. With either, it greets with
    // EHLO, turns TLS on as asked and logs in when a user name is set; a password never goes
    // over a connection that is not encrypted.
    TSecurity Security() const { return FSecurity; }
    void setSecurity(TSecurity value) { FSecurity = value; }
    const std::string& UserName() const { return FUserName; }
    void setUserName(const std::string& value) { FUserName = value; }
    // Never handed out in an event: the lines that carry it are shown with it masked. Wiped
    // from memory when the send ends (before OnDone), so each send that logs in is given it.
    void setPassword(const std::string& value)
    {
        platform::secrets::Wipe(FPassword);
        FPassword = value;
    }
    // The SHA-256 of the one certificate that the user chose to trust for this server although
    // the system's trust store does not vouch for it; empty for none.
    const std::string& TrustedFingerprint() const { return FTrustedFingerprint; }
    void setTrustedFingerprint(const std::string& value) { FTrustedFingerprint = value; }
    // The server's certificate of the last TLS handshake, for the user to judge after
    // Error_CertificateUntrusted.
    const net::CertificateInfo& ServerCertificate() const { return FServerCertificate; }
    // What the server's last reply to EHLO offered.
    const Capabilities& ServerCapabilities() const { return FCapabilities; }
    // The lines of the server's reply now being read, or else of its last one, without their
    // CR LF (the first kMostReplyLinesKept of them): the server's own words, for the
    // application to quote after a refusal.
    const TStrings& LastReply() const { return Current.lastReply; }
    // Whether LastReply's last line ends its reply (no "-" after its code).
    bool LastReplyComplete() const { return Current.lastReplyComplete; }
    // What the reply now awaited answers; in an error or a refusal's handler, what the
    // server refused.
    TAwaitedReply AwaitedReply() const;

    static constexpr const char* kVersion = "SendMail 1.3.9";
    // Posted to the hidden window when a send has ended.
    static constexpr platform::messages::UINT WM_MAILDONE = platform::messages::kUserMessage + 2;

    // From a write of Send_Mail until the done message of that send has been handled.
    bool Busy() const { return Current.busy; }

    // What the dialogue waits for: the reply to the command last sent, or the step of the
    // connection before the dialogue.
    enum class Step {
        Connection,    // the look-up and the connect
        Greeting,      // the server's first reply
        Hello,         // the reply to HELO, or the " " of a kept connection
        Ehlo,          // the lines of the reply to EHLO
        StartTls,      // the reply to STARTTLS
        Handshake,     // the TLS handshake, before the first byte of the dialogue under it
        LoginName,     // AUTH LOGIN's prompt for the user name
        LoginPassword, // its prompt for the password
        Login,         // the last reply of a login
        Sender,        // the reply to MAIL FROM
        Recipient,     // the reply to each RCPT TO
        Data,          // the reply to DATA
        Message,       // the reply to the "." that ends the message data
        Quit,          // the reply to QUIT
    };
    Step CurrentStep() const { return Current.step; }

    // The masked form of a line that carries credentials, as Info_Sending shows it.
    static constexpr const char* kHiddenCredentials = "********";

    // The longest reply line kept; a longer one ends the send.
    static constexpr std::size_t kMaxReplyLine = ReplyLines::kMaxLine;
    // A server may send continuation lines without end: LastReply keeps no more than these.
    static constexpr std::size_t kMostReplyLinesKept = 16;

protected:
    void LookupDone() override;

    void BeginSend();
    void CancelSend();
    // Maps LastError to a failure; true when the caller must stop.
    bool CheckSocketError();
    // One line of the server's, without its CR LF: the dialogue's next move.
    void ProcessReply(const std::string& line);

    // Every writer of a message sends through these three. `oneLine`: the text is known to
    // hold no CR or LF, as an encoder's lines are.
    void SendLine(std::string_view text, bool oneLine = false);
    void SendString(const std::string& text);
    void SendBuffer(const char* bytes, std::int32_t count);

    void RaiseInfo(SendMailInfo info, const std::string& text);
    void RaiseError(SendMailError error, const std::string& text);
    // The run of line events kept for OnMailInfoLines (LineEvents.cpp) is raised before any
    // other event, any pump and any hand-over of the lines to the socket.
    void RaiseLineEvents()
    {
        if (PendingLines.lines > 0)
            RaiseKeptLines();
    }

    // The send was cancelled, by the application or by a failure; until the next begins.
    bool Cancelled() const { return Current.cancelled; }
    // The start of the server's line not yet ended.
    const std::string& PendingText() const { return Lines.Pending(); }

private:
    // All that one send knows, set whole when it begins.
    struct SendState {
        bool busy = false;
        Step step = Step::Connection;
        bool cancelled = false;
        // The connection is over: the server closed it, or it was given up after QUIT.
        bool connectionLost = false;
        // The server has taken the message.
        bool finished = false;
        // QUIT has been sent after the server took the message: nothing now makes the send fail.
        bool quitting = false;

        // The recipients as the send began, whatever the lists hold meanwhile: the entries of
        // the header's "To: " and "cc: ", and the mailboxes of every "RCPT TO:<", the primary
        // recipient first.
        TStrings headerTo;
        TStrings headerCc;
        std::vector<std::string> envelope;
        std::size_t nextRecipient = 0;
        std::string currentRecipient;
        std::int32_t recipientsAccepted = 0;
        std::string lastRefusal;
        // The send's first mailbox in UTF-8; empty when every one is in ASCII.
        std::string utf8Mailbox;

        // The lines of the server's reply now being read, or else of its last one; its last
        // line has come, so the next line begins another.
        TStrings lastReply;
        bool lastReplyComplete = true;
        // Lines of the current reply to EHLO read so far.
        int ehloLines = 0;
        // The rest of what was read with the server's yes to STARTTLS: never used.
        bool discardReceived = false;

        // The ready message's lines as the send checked them (until they are laid out for the
        // wire), and what the check found; no 8-bit text when there is none.
        bool ready = false;
        TStrings readyLines;
        ReadyMessageParts readyParts;
        // From the reply to DATA until the terminating "." the bytes sent pass the filter.
        bool inData = false;
        bool bodyIsQuotedPrintable = false;

        // What the send added to the properties, taken out again when it has ended: the
        // primary recipient put first into ListTo, or taken from the first entry of a list.
        std::string insertedEntry;
        bool insertedIntoListTo = false;
        bool primaryTakenFromList = false;
    };

    // The one place where the dialogue moves from step to step.
    void SetStep(Step step) { Current.step = step; }

    // The connection (Connection.cpp): the session's turns, and every way a send ends.
    void TakeRecipients();
    void HandleConnect();
    bool TakeText(const std::string& plain);
    void HandleClose();
    void HandleTimeout();
    void HandleReplyTimeout(const std::string& text);
    void HandleDone(platform::messages::Message& Msg);
    void RefuseOverlongReply(const std::string& text);
    void KeepReplyLine(const std::string& line);
    // The writer stops, without pumping again, once the send is over: a send started from the
    // handler of the end must not find an earlier writer still at work.
    bool Stopped() const { return Current.cancelled || Current.connectionLost; }
    // Ends a send whose message the server has, however the goodbye went; `goodbyeTaken` when
    // the server answered QUIT, and the line is closed here whether or not the server closes it.
    void EndAfterQuit(bool goodbyeTaken = false);
    void PostDone();
    void ForgetWhatTheSendAdded();

    // The replies of the plain dialogue (Dialogue.cpp), one handler a step, and its commands.
    void TakeGreeting();
    void TakeSenderReply();
    void TakeRecipientReply(const std::string& line);
    void TakeDataReply();
    void TakeMessageReply();
    void SendHelo();
    void SendNextRecipient();
    void SendData();
    void SendQuit();
    // Every recipient was refused: no message to send.
    void EndWithoutRecipients();

    // The envelope (Envelope.cpp). Every mailbox of the send is checked before it connects;
    // false when one is not a mailbox, and the send has been ended.
    bool CheckEnvelope();
    // "MAIL FROM:<", with SMTPUTF8 when a mailbox needs it; or the end of the send when the
    // sender is no mailbox or the server cannot take the envelope.
    void SendMailFrom();
    // "RCPT TO:<"; false when the text is no mailbox, and the send has been ended.
    bool SendRcptTo(const std::string& text);

    // The ready message (ReadyMessageWriter.cpp). Read before the send connects; false when it
    // cannot be sent, and the send has been ended.
    bool CheckReadyMessage();
    void WriteReadyMessage();
    // The parameters of "MAIL FROM:<" that the ready message's 8-bit text and a mailbox in UTF-8
    // need; false when the server does not offer what they need, and the send has been ended.
    bool EightBitParameters(std::string& parameters);
    bool EightBitMessage() const { return Current.readyParts.eightBitHeader || Current.readyParts.eightBitBody; }

    // Submission (Submission.cpp): its replies, one handler a step, and its commands.
    bool UsesExtensions() const
    {
        return FSecurity != TSecurity::None || !FUserName.empty() || !Current.utf8Mailbox.empty() || EightBitMessage();
    }
    bool Encrypted() const { return Session.Tls().Encrypted(); }
    void TakeEhloReply(const std::string& line);
    void TakeStartTlsReply(const std::string& line);
    void TakeLoginReply(const std::string& line);
    void SendEhlo();
    void SendStartTls();
    // Once the server has said hello: STARTTLS, a login or MAIL FROM, as the settings ask and
    // the server offers. `viaHelo`: the server refused EHLO, so it offers nothing.
    void AfterHello(bool viaHelo);
    void StartLogin();
    void LoggedIn();
    // Ends the send with a failure of submission, taking leave of the server with QUIT.
    void EndSubmission(SendMailError error, const std::string& text);
    // Starts TLS on the connection: right after the connect, or after the server's yes to
    // STARTTLS. What the server sent before the handshake is thrown away.
    void BeginTls();
    void TlsEstablished();
    void TlsUntrusted();
    void TlsFailed(const std::string& failure);
    void DropTls();

    // "MAIL FROM:<" or "RCPT TO:<" with a checked mailbox: sent whole, since a mailbox of the
    // longest length takes the line past what SendLine cuts it to, and within RFC 5321's 512
    // octets of a command line.
    void SendEnvelopeLine(const std::string& line);
    // A line with credentials, `command` and then `secret`: sent whole (never cut), shown in
    // Info_Sending as `shown`, and wiped from memory once it is out.
    void SendSecretLine(std::string_view command, std::string secret, const std::string& shown);
    // Hands bytes to the socket, pumping before every attempt, until all are taken, the send
    // is cancelled or a socket error ends it; in the message data the bytes go through its
    // transparency first. `gathered`: the bytes are gathered lines, in their wire form.
    void Transmit(const char* bytes, std::size_t count, bool gathered = false);

    // The gathered lines of the message data (DataLines.cpp). A line, without its CR LF, is
    // added after the pump that is due before it; `oneLine` says that it holds no CR or LF.
    void AppendDataLine(const char* text, std::size_t count, bool oneLine);
    // Hands the gathered lines to TLS or the socket.
    void FlushBatch();
    // Gives the gathered lines to the socket without waiting, before it closes.
    void HandOverBatch();

    // The message (MessageWriter.cpp). Each answers false when the writer must stop, the send
    // being cancelled.
    void WriteMessage();
    bool WriteHeader(const std::string& body);
    bool WriteAddressField(std::string_view name, const TStrings& entries);
    // The lines of one folded header field.
    void SendLines(const std::vector<std::string>& lines);
    bool WriteBody(const std::string& body);
    void SendQuotedPrintable(const char* block, std::int32_t count, mime::QuotedPrintableState& state);
    void FinishQuotedPrintable(mime::QuotedPrintableState& state);
    void WriteFeedText();
    void WriteAttachments();
    // The "." that ends the message data, on a line of its own.
    void EndData();
    std::string MessageIdDomain();

    std::string FFROM_Name;
    std::string FFROM_Address;
    std::string FTO_Name;
    std::string FTO_Address;
    std::string FSubject;
    TStrings FMailText;
    TStrings FListcc;
    TStrings FListBcc;
    TStrings FListTo;
    TStrings FAttachments;
    TStrings FHeaders;
    bool FAttachmentsByHostPath = false;
    TStrings FReadyMessage;
    bool FKeepConnectionOpen = false;
    TSecurity FSecurity = TSecurity::None;
    std::string FUserName;
    std::string FPassword;
    std::string FTrustedFingerprint;

    SendState Current;
    // What the connection has shown: they outlast a send over a connection kept open.
    net::CertificateInfo FServerCertificate;
    Capabilities FCapabilities;
    ConnectionSession Session;
    ReplyLines Lines;

    DataTransparency Transparency;
    // Lines of the message data in their wire form, not yet handed over: a send of a large
    // attachment costs a socket call per piece of this size instead of one per line. Larger
    // than what the sockets library gathers itself, so that it writes the pieces as they are,
    // and small enough to stay in the processor's cache.
    static constexpr std::size_t kBatchBytes = 80 * 1024;
    OutgoingLines Batch{kBatchBytes};
    OutgoingLines BatchInFlight{kBatchBytes};
    bool FlushingBatch = false;
    // The text of the last line's Info_Sending.
    std::string LineEventText;
    // The events of the gathered lines not yet raised through OnMailInfoLines, and the size of
    // the batch before the first line whose Info_Sending they hold.
    EncodedLineEvents PendingLines;
    std::size_t PendingLinesMark = 0;
    void KeepLineSending(const char* line, std::size_t length, std::int64_t progress, std::int64_t bytesPerLine);
    void KeepLineProgress(const char* line, std::size_t length, std::int64_t progress, std::int64_t bytesPerLine);
    void RaiseKeptLines();
};

} // namespace mail
