// The component's face: construction, the properties that do more than store, the events, and
// the two places every send passes through at its end (the socket-error check and the done
// message).
#include "mail/Inetmail/SendMail.h"

#include "mail/Inetmail/SocketErrors.h"
#include "platform/messages/MessageQueue.h"

namespace mail {

namespace msg = platform::messages;

SendMail::SendMail(TComponent* AOwner) : TVelaSocket(AOwner)
{
    OnMessage = [this](msg::Message& Msg) { HandleDone(Msg); };
    Port = 25;
}

SendMail::~SendMail()
{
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

void SendMail::RaiseInfo(SendMailInfo info, const std::string& text)
{
    RaiseLineEvents();
    if (!OnMailInfo)
        return;
    InHandler running(HandlerDepth);
    OnMailInfo(this, info, text);
}

void SendMail::RaiseError(SendMailError error, const std::string& text)
{
    RaiseLineEvents();
    if (!OnMailError)
        return;
    InHandler running(HandlerDepth);
    OnMailError(this, error, text);
}

bool SendMail::CheckSocketError()
{
    if (Cancelled)
        return true;
    if (LastError == 0)
        return false;
    if (Quitting) {
        EndAfterQuit();
        return true;
    }
    const SocketFailure failure = FailureForSocketError(LastError);
    RaiseError(failure.code, failure.text);
    CancelSend();
    return true;
}

void SendMail::PostDone()
{
    Deadline.Stop();
    msg::PostWindowMessage(WindowHandle, WM_MAILDONE, 0, 0);
}

void SendMail::HandleDone(msg::Message& Msg)
{
    // Other messages above the socket's own (a broadcast, say) are none of the component's.
    if (Msg.Msg != WM_MAILDONE)
        return;
    Busy = false;
    if (!Cancelled)
        ForgetWhatTheSendAdded();
    platform::secrets::Wipe(FPassword);
    if (OnDone)
        OnDone(this);
}

} // namespace mail
