// A send's connection: its start (the recipients taken as they stand, the connect or the reuse
// of a kept connection), what the server sends, and every way in which a send ends.
#include "mail/Inetmail/SendMail.h"

#include <utility>

namespace mail {

void SendMail::BeginSend()
{
    if (Current.busy) {
        RaiseInfo(Info_Busy, {});
        return;
    }
    Current = SendState{};
    Current.busy = true;
    Batch.clear();
    Session.StartDeadline();
    TakeRecipients();
    if (FTO_Address.empty()) {
        RaiseError(Error_NoRecipients, "Mail Destination Error");
        CancelSend();
        return;
    }
    if (!CheckEnvelope() || !CheckReadyMessage())
        return;

    if (Connected) {
        // A connection kept open by the previous send: it greeted us long ago.
        SetStep(Step::Hello);
        Lines.Clear();
        ProcessReply(" ");
        return;
    }
    if (!Session.Open()) {
        RaiseError(Error_WinsockInit, "Winsock not initiliazed");
        CancelSend();
    }
}

void SendMail::TakeRecipients()
{
    // The primary recipient heads ListTo for the send, or, when there is none, the first entry
    // of the first list that has one becomes it. Either is undone when the send has ended.
    TStrings* const lists[] = {&FListTo, &FListcc, &FListBcc};
    std::size_t skipped[] = {0, 0, 0};
    if (!FTO_Address.empty()) {
        Current.insertedEntry = FTO_Address + "|" + FTO_Name;
        FListTo.insert(FListTo.begin(), Current.insertedEntry);
        Current.insertedIntoListTo = true;
        skipped[0] = 1;
    } else {
        for (std::size_t l = 0; l < 3 && FTO_Address.empty(); ++l) {
            if (lists[l]->empty())
                continue;
            Recipient first = SplitRecipient(lists[l]->front());
            FTO_Address = std::move(first.Mailbox);
            FTO_Name = std::move(first.Name);
            skipped[l] = 1;
            Current.primaryTakenFromList = true;
        }
    }
    if (FTO_Address.empty())
        return;
    Current.headerTo = FListTo;
    Current.headerCc = FListcc;
    Current.envelope.push_back(FTO_Address);
    for (std::size_t l = 0; l < 3; ++l)
        for (std::size_t i = skipped[l]; i < lists[l]->size(); ++i)
            Current.envelope.push_back(SplitRecipient((*lists[l])[i]).Mailbox);
}

void SendMail::LookupDone()
{
    Session.LookedUp();
}

void SendMail::HandleConnect()
{
    SetStep(Step::Greeting);
    DropTls();
    // Nothing is known of what a new connection's server offers until it answers EHLO.
    FCapabilities = {};
    RaiseInfo(Info_Connected, ServerAddress);
    Lines.Clear();
    Current.finished = false;
    if (FSecurity == TSecurity::Tls && !Stopped())
        BeginTls();
}

bool SendMail::TakeText(const std::string& plain)
{
    std::string overlong;
    const ReplyLines::Outcome outcome = Lines.Feed(
        plain,
        [this](const std::string& line) {
            ProcessReply(line);
            if (Stopped())
                return ReplyLines::Next::Stop;
            // Whatever came with the yes to STARTTLS was not protected: none of it counts.
            if (std::exchange(Current.discardReceived, false))
                return ReplyLines::Next::DropRest;
            return ReplyLines::Next::More;
        },
        overlong);
    if (outcome == ReplyLines::Outcome::Overlong)
        RefuseOverlongReply(overlong);
    return outcome == ReplyLines::Outcome::Taken;
}

void SendMail::RefuseOverlongReply(const std::string& text)
{
    // No reply of the server's said anything: the line is too long to be one.
    Current.lastReply.clear();
    Current.lastReplyComplete = true;
    RaiseError(Error_UnexpectedResponse, "Unexpected response: " + text.substr(0, kMaxReplyLine));
    CancelSend();
}

void SendMail::KeepReplyLine(const std::string& line)
{
    if (Current.lastReplyComplete)
        Current.lastReply.clear();
    if (Current.lastReply.size() < kMostReplyLinesKept)
        Current.lastReply.push_back(line);
    Current.lastReplyComplete = !(line.size() >= 4 && line[3] == '-');
}

void SendMail::EndAfterQuit(bool goodbyeTaken)
{
    // The server has the message; a goodbye refused, reset or cut short changes nothing. After
    // a goodbye taken the line is closed here: RFC 5321 4.1.1.10 has the server close it, and
    // one that keeps it open must not hold the send until the dialogue's guard gives it up.
    // The application sees that end as it would have seen the server's close.
    if (Stopped())
        return;
    Current.connectionLost = true;
    Close();
    DropTls();
    if (goodbyeTaken)
        RaiseInfo(Info_Disconnected, {});
    PostDone();
}

void SendMail::HandleClose()
{
    // A close already queued when the send was ended after QUIT.
    if (Current.quitting && Current.connectionLost)
        return;
    if (CheckSocketError())
        return;
    Current.connectionLost = true;
    DropTls();
    RaiseInfo(Info_Disconnected, {});
    if (!Current.finished)
        RaiseError(Error_PrematureDisconnect, "Prematurely Disconnected");
    PostDone();
}

void SendMail::HandleReplyTimeout(const std::string& text)
{
    if (Current.quitting) {
        EndAfterQuit();
        return;
    }
    RaiseError(Error_Cancelled, text);
    CancelSend();
}

void SendMail::HandleTimeout()
{
    RaiseError(Error_Timeout, "Connection timed out");
    CancelSend();
}

void SendMail::CancelSend()
{
    if (Current.cancelled)
        return;
    FTO_Address.clear();
    FTO_Name.clear();
    FListTo.clear();
    FListcc.clear();
    FListBcc.clear();
    Current.insertedIntoListTo = Current.primaryTakenFromList = false;
    HandOverBatch();
    Current.cancelled = true;
    Current.inData = false;
    Close();
    DropTls();
    PostDone();
}

void SendMail::ForgetWhatTheSendAdded()
{
    // The next send reaches its own recipients only, and names no earlier one in "To: ".
    if (Current.insertedIntoListTo && !FListTo.empty() && FListTo.front() == Current.insertedEntry)
        FListTo.erase(FListTo.begin());
    if (Current.primaryTakenFromList) {
        FTO_Address.clear();
        FTO_Name.clear();
    }
    Current.insertedIntoListTo = Current.primaryTakenFromList = false;
}

} // namespace mail
