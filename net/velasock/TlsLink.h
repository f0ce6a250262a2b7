#pragma once

#include "net/velasock/ServerIdentity.h"
#include "net/velasock/TlsChannel.h"
#include "net/velasock/TlsLibrary.h"

#include <functional>
#include <memory>
#include <string>

// TlsLink: the TLS side of a socket component's connection. It owns the channel and the
// ciphertext that waits for the socket, and hands that ciphertext on in the order TLS made it,
// however a send made while it is handing some on (the socket pumps messages) nests.
namespace net {

// What the user is told of a certificate that the system does not vouch for.
std::string UntrustedCertificateText(const CertificateInfo& certificate);

class TlsLink {
public:
    // Hands ciphertext to the socket; false when the component has stopped and nothing more
    // must go.
    using Transmit = std::function<bool(const char* bytes, std::size_t count)>;

    enum class Outcome {
        Handshaking, // the handshake needs more bytes from the server
        Established, // the handshake has just ended with a trusted certificate
        Open,        // it had ended before
        Untrusted,   // it ended with a certificate that is not trusted: send nothing
        Failed,      // see Failure()
    };

    // Channels come from `library`, the program's own unless a test names another.
    explicit TlsLink(Transmit transmit, TlsLibrary& library = TlsLibrary::Program());
    ~TlsLink();

    // Starts a handshake with the server; Failed when it cannot start (also when the TLS
    // library cannot be loaded). `server` and `trustedFingerprint` are as the channel takes
    // them.
    Outcome Begin(const ServerIdentity& server, const std::string& trustedFingerprint);
    // Takes bytes the socket read and drives the handshake with them.
    Outcome Take(const char* bytes, std::size_t count);
    // Appends the plain text of what was taken; false when a record was bad.
    bool ReadPlain(std::string& plain);
    // Encrypts and sends plain text; false when the channel is not open or failed.
    bool Write(const char* bytes, std::size_t count);
    // For a connection about to close, which has no time to pump: encrypts plain text when the
    // channel is open and gives back all ciphertext still waiting, in order, for the caller to
    // hand over itself.
    std::string SealLast(const char* bytes, std::size_t count);

    // TLS has begun on the connection (and nothing may go out in plain text any more).
    bool Active() const { return begun_; }
    bool Encrypted() const { return channel_ && channel_->CurrentState() == TlsChannel::State::Open; }
    // Forgets the session, for a connection that has ended.
    void Drop();

    const CertificateInfo& Certificate() const;
    // "TLS failed: " and the TLS library's words, or why there is no TLS library.
    std::string Failure() const;
    std::string Description() const;

private:
    void Flush();

    Transmit transmit_;
    TlsLibrary& library_;
    bool begun_ = false;
    std::unique_ptr<TlsChannel> channel_; // null when the library gave none
    std::string openFailure_;
    std::string output_;
    bool flushing_ = false;
};

} // namespace net
