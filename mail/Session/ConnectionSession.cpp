#include "mail/Session/ConnectionSession.h"

#include "platform/messages/MessageQueue.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace mail {

namespace msg = platform::messages;
using platform::component::TComponent;

ConnectionSession::ConnectionSession(net::TVelaSocket& socket, Hooks hooks, Pumping pumping, std::size_t readSize)
    : socket_(socket), hooks_(std::move(hooks)), pumping_(pumping), readSize_(readSize)
{
    socket_.OnConnect = [this](TComponent*) { Connected(); };
    socket_.OnRead = [this](TComponent*) { Read(); };
    socket_.OnClose = [this](TComponent*) { hooks_.closed(); };
    socket_.OnTimeout = [this](TComponent*) { hooks_.timedOut(); };
}

bool ConnectionSession::Open()
{
    socket_.StartWinsock();
    if (!socket_.Started)
        return false;
    socket_.CreateSocket();
    if (hooks_.socketFailed())
        return true;
    if (!socket_.ServerAddress.empty()) {
        socket_.SetAddress(socket_.ServerAddress);
        socket_.SetPort(socket_.Port);
        socket_.Connect();
    } else {
        if (hooks_.resolving)
            hooks_.resolving(socket_.ServerHost);
        socket_.LookupHost(socket_.ServerHost);
    }
    hooks_.socketFailed();
    return true;
}

void ConnectionSession::LookedUp()
{
    if (hooks_.socketFailed())
        return;
    socket_.UseLookupAddress();
    socket_.SetPort(socket_.Port);
    socket_.ServerAddress = socket_.GetAddress();
    Progress();
    if (hooks_.resolved)
        hooks_.resolved(socket_.ServerAddress);
    socket_.Connect();
    hooks_.socketFailed();
}

void ConnectionSession::Connected()
{
    if (hooks_.socketFailed())
        return;
    Progress();
    hooks_.connected();
}

void ConnectionSession::Expired()
{
    // A box the application shows from an event is the user's time; the wait goes on after it.
    if (handlers_ > 0) {
        StartDeadline();
        return;
    }
    hooks_.expired("No reply from the server within " + std::to_string(timeoutReply_) + " s");
}

void ConnectionSession::BeginTls(const std::string& trustedFingerprint)
{
    if (tls_.Begin(socket_.PeerIdentity(), trustedFingerprint) == net::TlsLink::Outcome::Failed && !hooks_.stopped())
        hooks_.tlsFailed(tls_.Failure());
}

void ConnectionSession::Read()
{
    // A notification while what came is being answered (a send pumps messages) is left to the
    // loop below, further up, which reads on when that answer is done.
    if (reading_ || hooks_.stopped())
        return;
    reading_ = true;
    std::string buffer(readSize_, '\0');
    std::string plain;
    while (!hooks_.stopped()) {
        const std::int32_t count = socket_.Receive(buffer.data(), static_cast<std::int32_t>(readSize_));
        if (hooks_.socketFailed() || count <= 0)
            break;
        plain.clear();
        if (tls_.Active()) {
            if (!TakeTls(buffer.data(), static_cast<std::size_t>(count), plain))
                break;
            // A record may carry no text yet, or only the handshake's bytes.
            if (plain.empty())
                continue;
        } else {
            plain.assign(buffer.data(), static_cast<std::size_t>(count));
        }
        if (!hooks_.received(plain))
            break;
    }
    reading_ = false;
}

bool ConnectionSession::TakeTls(const char* bytes, std::size_t count, std::string& plain)
{
    const net::TlsLink::Outcome outcome = tls_.Take(bytes, count);
    if (hooks_.stopped())
        return false;
    switch (outcome) {
    case net::TlsLink::Outcome::Handshaking:
        return true;
    case net::TlsLink::Outcome::Untrusted:
        // Not a byte more to a server that could be anyone, not even a goodbye.
        hooks_.tlsUntrusted();
        return false;
    case net::TlsLink::Outcome::Failed:
        hooks_.tlsFailed(tls_.Failure());
        return false;
    case net::TlsLink::Outcome::Established:
        hooks_.tlsEstablished();
        if (hooks_.stopped())
            return false;
        break;
    case net::TlsLink::Outcome::Open:
        break;
    }
    if (!tls_.ReadPlain(plain)) {
        if (!hooks_.stopped())
            hooks_.tlsFailed(tls_.Failure());
        return false;
    }
    return !hooks_.stopped();
}

void ConnectionSession::Send(const char* bytes, std::size_t count, bool pumpFirst)
{
    if (!tls_.Active()) {
        SendRaw(bytes, count, pumpFirst);
        return;
    }
    // Nothing goes out in plain text once TLS has begun, nor before the channel is open.
    if (!tls_.Encrypted())
        return;
    if (!tls_.Write(bytes, count) && !hooks_.stopped())
        hooks_.tlsFailed(tls_.Failure());
}

void ConnectionSession::SendRaw(const char* bytes, std::size_t count, bool pumpFirst)
{
    const bool everyPiece = pumping_ == Pumping::BeforeEachPiece;
    for (bool pump = everyPiece && pumpFirst; count > 0; pump = everyPiece) {
        if (pump)
            msg::ProcessMessages();
        if (hooks_.stopped())
            break;
        const auto chunk = static_cast<std::int32_t>(std::min<std::size_t>(count, std::numeric_limits<std::int32_t>::max()));
        const std::int32_t accepted = socket_.Send(bytes, chunk);
        if (hooks_.socketFailed())
            break;
        if (accepted <= 0) {
            // The system's buffer is full: sleep until it drains (or anything else happens)
            // instead of spinning on it.
            msg::WaitMessage();
            if (!everyPiece)
                msg::ProcessMessages();
            continue;
        }
        Progress();
        bytes += accepted;
        count -= static_cast<std::size_t>(accepted);
    }
}

} // namespace mail
