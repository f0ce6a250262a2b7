// The SMTP dialogue: one command per reply of the server, from the greeting to QUIT, and
// every way in which a send ends.
#include "mail/Inetmail/SendMail.h"

#include "mail/Inetmail/HeloName.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace mail {
namespace {

constexpr std::size_t kReadSize = 2048;

bool IsNegative(const std::string& line)
{
    return line[0] == '4' || line[0] == '5' || line[0] == '-';
}

} // namespace

void SendMail::BeginSend()
{
    if (Busy) {
        RaiseInfo(Info_Busy, {});
        return;
    }
    OnTimeout = [this](TComponent*) { HandleTimeout(); };
    Cancelled = false;
    ConnectionLost = false;
    Batch.clear();
    Busy = true;
    DialogueStep = kWaitConnection;
    Deadline.Start(ReplyLimit());
    Finished = false;
    Quitting = false;
    SkipTo = SkipCc = SkipBcc = 0;
    RecipientsAccepted = 0;
    LastRefusal.clear();
    FLastReply.clear();
    LastReplyComplete = true;
    InData = false;
    InsertedIntoListTo = PrimaryTakenFromList = false;

    if (!FTO_Address.empty()) {
        InsertedEntry = FTO_Address + "|" + FTO_Name;
        FListTo.insert(FListTo.begin(), InsertedEntry);
        InsertedIntoListTo = true;
        SkipTo = 1;
    } else {
        const auto takeFirst = [this](const TStrings& list, std::int32_t& skip) {
            if (!FTO_Address.empty() || list.empty())
                return;
            Recipient first = SplitRecipient(list.front());
            FTO_Address = std::move(first.Mailbox);
            FTO_Name = std::move(first.Name);
            skip = 1;
            PrimaryTakenFromList = true;
        };
        takeFirst(FListTo, SkipTo);
        takeFirst(FListcc, SkipCc);
        takeFirst(FListBcc, SkipBcc);
    }
    if (FTO_Address.empty()) {
        RaiseError(Error_NoRecipients, "Mail Destination Error");
        CancelSend();
        return;
    }
    if (!CheckEnvelope() || !CheckReadyMessage())
        return;

    if (Connected) {
        // A connection kept open by the previous send: it greeted us long ago.
        DialogueStep = kWaitHelo;
        PendingText.clear();
        ProcessReply(" ");
        return;
    }

    setWinsockStarted(true);
    if (!Started) {
        RaiseError(Error_WinsockInit, "Winsock not initiliazed");
        CancelSend();
        return;
    }
    OnConnect = [this](TComponent*) { HandleConnect(); };
    OnRead = [this](TComponent*) { HandleRead(); };
    OnClose = [this](TComponent*) { HandleClose(); };

    CreateSocket();
    if (CheckSocketError())
        return;
    if (!ServerAddress.empty()) {
        SetAddress(ServerAddress);
        SetPort(Port);
        Connect();
        CheckSocketError();
    } else {
        RaiseInfo(Info_Resolving, ServerHost);
        LookupHost(ServerHost);
        CheckSocketError();
    }
}

void SendMail::LookupDone()
{
    if (CheckSocketError())
        return;
    UseLookupAddress();
    SetPort(Port);
    ServerAddress = GetAddress();
    Deadline.Progress(ReplyLimit());
    RaiseInfo(Info_Resolved, ServerAddress);
    Connect();
    CheckSocketError();
}

void SendMail::HandleConnect()
{
    if (CheckSocketError())
        return;
    DialogueStep = kWaitGreeting;
    Deadline.Progress(ReplyLimit());
    DropTls();
    // Nothing is known of what a new connection's server offers until it answers EHLO.
    FCapabilities = {};
    RaiseInfo(Info_Connected, ServerAddress);
    PendingText.clear();
    Finished = false;
    if (FSecurity == TSecurity::Tls && !Stopped())
        BeginTls();
}

void SendMail::HandleRead()
{
    // While a reply is being answered the data stays in the socket: the loop below, which is
    // still running further up, reads it when that answer is done.
    if (InReply || Stopped())
        return;
    char buffer[kReadSize];
    std::string plain;
    while (!Stopped()) {
        const std::int32_t count = Receive(buffer, kReadSize);
        if (CheckSocketError())
            return;
        if (count <= 0)
            return;
        plain.clear();
        if (Tls.Active()) {
            InReply = true;
            const bool goOn = TakeTlsBytes(buffer, static_cast<std::size_t>(count), plain);
            InReply = false;
            if (!goOn || Stopped())
                return;
            // A record may carry no text yet, or only the handshake's bytes.
            if (plain.empty())
                continue;
        } else {
            plain.assign(buffer, static_cast<std::size_t>(count));
        }
        // The text of a read ends at its first zero byte.
        plain.resize(std::strlen(plain.c_str()));
        if (plain.empty())
            return;
        std::string text = std::move(PendingText);
        PendingText.clear();
        text += plain;
        // CR LF ends a line, and so does a bare LF, which some servers send.
        std::size_t start = 0;
        for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
            const std::size_t length = end > start && text[end - 1] == '\r' ? end - 1 - start : end - start;
            const std::string line = text.substr(start, length);
            if (line.size() > kMaxReplyLine) {
                RefuseOverlongReply(line);
                return;
            }
            InReply = true;
            ProcessReply(line);
            InReply = false;
            if (Stopped())
                return;
            if (std::exchange(DiscardReceived, false)) {
                // Whatever came with the yes to STARTTLS was not protected: none of it counts.
                start = text.size();
                break;
            }
        }
        PendingText = text.substr(std::min(start, text.size()));
        // A server that never ends its line must not make us hold all it sends.
        if (PendingText.size() > kMaxReplyLine) {
            RefuseOverlongReply(PendingText);
            return;
        }
    }
}

void SendMail::RefuseOverlongReply(const std::string& text)
{
    // No reply of the server's said anything: the line is too long to be one.
    FLastReply.clear();
    LastReplyComplete = true;
    RaiseError(Error_UnexpectedResponse, "Unexpected response: " + text.substr(0, kMaxReplyLine));
    CancelSend();
}

void SendMail::KeepReplyLine(const std::string& line)
{
    if (LastReplyComplete)
        FLastReply.clear();
    if (FLastReply.size() < kMostReplyLinesKept)
        FLastReply.push_back(line);
    LastReplyComplete = !(line.size() >= 4 && line[3] == '-');
}

TAwaitedReply SendMail::AwaitedReply() const
{
    if (!Busy)
        return TAwaitedReply::None;
    switch (DialogueStep) {
    case kWaitConnection:
        return TAwaitedReply::None;
    case kWaitGreeting:
        return TAwaitedReply::Greeting;
    case kWaitHelo:
    case kWaitEhlo:
        return TAwaitedReply::Hello;
    case kWaitMailFrom:
        return TAwaitedReply::Sender;
    case kWaitRecipient:
        return TAwaitedReply::Recipient;
    case kPassedData:
    case kWaitData:
        return TAwaitedReply::Data;
    case kWaitDot:
        return TAwaitedReply::Message;
    case kWaitQuit:
    case kAfterQuit:
        return TAwaitedReply::Quit;
    case kWaitStartTls:
        return TAwaitedReply::StartTls;
    case kWaitAuth:
    case kWaitLoginName:
    case kWaitLoginPassword:
        return TAwaitedReply::Login;
    default:
        return TAwaitedReply::None;
    }
}

void SendMail::ProcessReply(const std::string& line)
{
    KeepReplyLine(line);
    RaiseInfo(Info_Reply, line);
    // A bare line end carries neither a code nor a continuation mark.
    if (line.empty())
        return;
    if (DialogueStep >= kWaitEhlo) {
        ProcessSubmissionReply(line);
        return;
    }
    if (IsNegative(line)) {
        if (Quitting) {
            EndAfterQuit();
            return;
        }
        if (DialogueStep != kWaitRecipient) {
            RaiseError(Error_UnexpectedResponse, "Unexpected response: " + line);
            CancelSend();
            return;
        }
        RaiseInfo(Info_RecipientRejected, CurrentRecipient);
    }
    // Only the last line of a reply moves the dialogue on; the lines before it are no
    // progress, or a server could hold the send for ever one line at a time.
    if (line.size() >= 4 && line[3] == '-')
        return;
    Deadline.Progress(ReplyLimit());

    switch (DialogueStep) {
    case kWaitGreeting:
        if (UsesExtensions()) {
            SendEhlo();
            return;
        }
        SendLine("HELO " + HeloName(GetLocalHostName(), GetLocalAddress()));
        break;
    case kWaitHelo:
        SendMailFrom();
        break;
    case kWaitMailFrom:
        if (!SendRcptTo(FTO_Address))
            return;
        CurrentRecipient = FTO_Address;
        RecipientIndex = -1;
        RecipientList = 1;
        RecipientLast = static_cast<std::int32_t>(FListTo.size()) - 1 - SkipTo;
        AdvanceRecipientList();
        RaiseInfo(Info_Recipient, FTO_Address);
        break;
    case kWaitRecipient:
        if (Cancelled)
            return;
        if (IsNegative(line))
            LastRefusal = line;
        else
            ++RecipientsAccepted;
        AnnounceNextRecipient();
        break;
    case kWaitData:
        if (FReadyMessage.empty())
            WriteMessage();
        else
            WriteReadyMessage();
        if (!Stopped())
            EndData();
        break;
    case kWaitDot:
        if (Cancelled)
            return;
        RaiseInfo(Info_MailSent, {});
        Finished = true;
        if (FKeepConnectionOpen) {
            PostDone();
            return; // the next send starts here, without a greeting
        }
        Quitting = true;
        SendLine("QUIT");
        break;
    case kWaitQuit:
        EndAfterQuit(true);
        break;
    default:
        break;
    }
    // Past QUIT the step stays, clear of the numbers of submission.
    if (DialogueStep != kWaitRecipient && DialogueStep < kAfterQuit)
        ++DialogueStep;
}

void SendMail::AnnounceNextRecipient()
{
    if (RecipientList >= 1 && RecipientList <= 3) {
        if (RecipientIndex < RecipientLast) {
            ++RecipientIndex;
            const TStrings& list = RecipientList == 1 ? FListTo : RecipientList == 2 ? FListcc : FListBcc;
            const std::int32_t skip = RecipientList == 1 ? SkipTo : RecipientList == 2 ? SkipCc : SkipBcc;
            const auto position = static_cast<std::size_t>(RecipientIndex + skip);
            // The list may have been changed while the dialogue ran; an entry gone is empty.
            CurrentRecipient = position < list.size() ? SplitRecipient(list[position]).Mailbox : std::string();
            if (!SendRcptTo(CurrentRecipient))
                return;
            RaiseInfo(Info_Recipient, CurrentRecipient);
        }
    } else if (RecipientList == 4) {
        if (RecipientsAccepted == 0) {
            EndWithoutRecipients();
            return;
        }
        SendLine("DATA");
        DialogueStep = kPassedData;
    }
    if (RecipientIndex == RecipientLast) {
        RecipientLast = -1;
        AdvanceRecipientList();
        RecipientIndex = -1;
    }
}

void SendMail::AdvanceRecipientList()
{
    // Below -1 only when a list became shorter than what was skipped in it.
    while (RecipientLast < 0) {
        ++RecipientList;
        if (RecipientList == 2)
            RecipientLast = static_cast<std::int32_t>(FListcc.size()) - 1 - SkipCc;
        else if (RecipientList == 3)
            RecipientLast = static_cast<std::int32_t>(FListBcc.size()) - 1 - SkipBcc;
        else
            RecipientLast = 0;
    }
}

void SendMail::EndWithoutRecipients()
{
    // DATA would only be refused: say why the message cannot go, and take leave.
    RaiseError(Error_NoRecipients, LastRefusal);
    SendLine("QUIT");
    CancelSend();
}

void SendMail::EndAfterQuit(bool goodbyeTaken)
{
    // The server has the message; a goodbye refused, reset or cut short changes nothing. After
    // a goodbye taken the line is closed here: RFC 5321 4.1.1.10 has the server close it, and
    // one that keeps it open must not hold the send until the dialogue's guard gives it up.
    // The application sees that end as it would have seen the server's close.
    if (Stopped())
        return;
    ConnectionLost = true;
    Close();
    DropTls();
    if (goodbyeTaken)
        RaiseInfo(Info_Disconnected, {});
    PostDone();
}

void SendMail::HandleClose()
{
    // A close already queued when the send was ended after QUIT.
    if (Quitting && ConnectionLost)
        return;
    if (CheckSocketError())
        return;
    ConnectionLost = true;
    DropTls();
    RaiseInfo(Info_Disconnected, {});
    if (!Finished)
        RaiseError(Error_PrematureDisconnect, "Prematurely Disconnected");
    PostDone();
}

std::chrono::milliseconds SendMail::ReplyLimit(int factor) const
{
    return std::chrono::seconds(FTimeoutReply) * factor;
}

void SendMail::HandleReplyTimeout()
{
    // An open message box of the application is the user's time; the wait goes on after it.
    if (HandlerDepth > 0) {
        Deadline.Start(ReplyLimit());
        return;
    }
    if (Quitting) {
        EndAfterQuit();
        return;
    }
    RaiseError(Error_Cancelled, "No reply from the server within " + std::to_string(FTimeoutReply) + " s");
    CancelSend();
}

void SendMail::HandleTimeout()
{
    RaiseError(Error_Timeout, "Connection timed out");
    CancelSend();
}

void SendMail::CancelSend()
{
    if (Cancelled)
        return;
    FTO_Address.clear();
    FTO_Name.clear();
    FListTo.clear();
    FListcc.clear();
    FListBcc.clear();
    InsertedIntoListTo = PrimaryTakenFromList = false;
    HandOverBatch();
    Cancelled = true;
    InData = false;
    Close();
    DropTls();
    PostDone();
}

void SendMail::ForgetWhatTheSendAdded()
{
    // The next send reaches its own recipients only, and names no earlier one in "To: ".
    if (InsertedIntoListTo && !FListTo.empty() && FListTo.front() == InsertedEntry)
        FListTo.erase(FListTo.begin());
    if (PrimaryTakenFromList) {
        FTO_Address.clear();
        FTO_Name.clear();
    }
    InsertedIntoListTo = PrimaryTakenFromList = false;
}

} // namespace mail
