// The component's face: construction, the properties that do more than store, the events, and
// the two places every send passes through at its end (the socket-error check and the done
// message).
#include "mail/Inetmail/SendMail.h"

#include "mail/Inetmail/SocketErrors.h"
#include "platform/messages/MessageQueue.h"

namespace mail {
namespace {

namespace msg = platform::messages;

// What one read takes from the socket.
constexpr std::size_t kReadSize = 2048;

} // namespace

// Each hook captures this component and leads the session's turns back to its handlers, so the
// component must stay at its address while the session can call them.
SendMail::SendMail(TComponent* AOwner)
    : TVelaSocket(AOwner),
      Session(*this,
              {
                  .stopped = [this] { return Stopped(); },
                  .socketFailed = [this] { return CheckSocketError(); },
                  .resolving = [this](const std::string& host) { RaiseInfo(Info_Resolving, host); },
                  .resolved = [this](const std::string& address) { RaiseInfo(Info_Resolved, address); },
                  .connected = [this] { HandleConnect(); },
                  .closed = [this] { HandleClose(); },
                  .timedOut = [this] { HandleTimeout(); },
                  .received = [this](std::string& plain) { return TakeText(plain); },
                  .expired = [this](const std::string& text) { HandleReplyTimeout(text); },
                  .tlsEstablished = [this] { TlsEstablished(); },
                  .tlsUntrusted = [this] { TlsUntrusted(); },
                  .tlsFailed = [this](const std::string& failure) { TlsFailed(failure); },
              },
              ConnectionSession::Pumping::BeforeEachPiece, kReadSize)
{
    OnMessage = [this](msg::Message& Msg) { HandleDone(Msg); };
    Port = 25;
}

SendMail::~SendMail()
{
    // Covers a password that was set but never wiped by the end of a send.
    platform::secrets::Wipe(FPassword);
}

void SendMail::setAction(TMailAction value)
{
    switch (value) {
    case TMailAction::Send_Mail:
        BeginSend();
        break;
    case TMailAction::Cancel_SendMail:
        CancelSend();
        break;
    case TMailAction::None:
        break;
    }
}

void SendMail::setWinsockStarted(bool value)
{
    if (value)
        StartWinsock();
    else
        UnloadWinsock();
}

// Follows the step until the done message is handled, so handlers that run before then can still
// ask what was awaited. In OnDone the answer is None, since busy is cleared first.
TAwaitedReply SendMail::AwaitedReply() const
{
    if (!Current.busy)
        return TAwaitedReply::None;
    switch (Current.step) {
    case Step::Connection:
    case Step::Handshake:
        return TAwaitedReply::None;
    case Step::Greeting:
        return TAwaitedReply::Greeting;
    case Step::Hello:
    case Step::Ehlo:
        return TAwaitedReply::Hello;
    case Step::StartTls:
        return TAwaitedReply::StartTls;
    case Step::LoginName:
    case Step::LoginPassword:
    case Step::Login:
        return TAwaitedReply::Login;
    case Step::Sender:
        return TAwaitedReply::Sender;
    case Step::Recipient:
        return TAwaitedReply::Recipient;
    case Step::Data:
        return TAwaitedReply::Data;
    case Step::Message:
        return TAwaitedReply::Message;
    case Step::Quit:
        return TAwaitedReply::Quit;
    }
    return TAwaitedReply::None;
}

void SendMail::RaiseInfo(SendMailInfo info, const std::string& text)
{
    // Kept line events go out first, even when OnMailInfo is unassigned, so that events keep the
    // order in which they arose.
    RaiseLineEvents();
    if (!OnMailInfo)
        return;
    const InHandler running = Session.HandlerRunning();
    OnMailInfo(this, info, text);
}

void SendMail::RaiseError(SendMailError error, const std::string& text)
{
    RaiseLineEvents();
    if (!OnMailError)
        return;
    const InHandler running = Session.HandlerRunning();
    OnMailError(this, error, text);
}

// The order of the tests matters. A cancelled send stops at once, so its socket error is not
// reported a second time. After QUIT the server already has the message, so an error there ends
// the send without counting as a failure. Any other error is raised and then cancels the send.
bool SendMail::CheckSocketError()
{
    if (Current.cancelled)
        return true;
    if (LastError == 0)
        return false;
    if (Current.quitting) {
        EndAfterQuit();
        return true;
    }
    const SocketFailure failure = FailureForSocketError(LastError);
    RaiseError(failure.code, failure.text);
    CancelSend();
    return true;
}

// The deadline stops first, so that it cannot expire for a send that is over. The done message is
// posted, not handled directly, so busy stays true until the message is dispatched.
void SendMail::PostDone()
{
    Session.StopDeadline();
    msg::PostWindowMessage(WindowHandle, WM_MAILDONE, 0, 0);
}

void SendMail::HandleDone(msg::Message& Msg)
{
    // Other messages above the socket's own (a broadcast, say) are none of the component's.
    if (Msg.Msg != WM_MAILDONE)
        return;
    Current.busy = false;
    if (!Current.cancelled)
        ForgetWhatTheSendAdded();
    // Wiped before OnDone, so a password that its handler sets for the next send is kept. OnDone
    // comes last: nothing here touches the state afterwards, which a handler may have set up for a
    // new send.
    platform::secrets::Wipe(FPassword);
    if (OnDone)
        OnDone(this);
}

} // namespace mail
