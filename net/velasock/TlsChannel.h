#pragma once

#include <cstddef>
#include <string>

// TlsChannel: TLS for a connection whose bytes someone else moves. It reads what the socket
// received and leaves what must be sent, through memory buffers, so the socket component stays
// message-driven and nothing blocks. The server's certificate is checked against the system's
// trust store and the server's name (or address); a certificate that fails the check is taken
// only when its SHA-256 fingerprint is the one the user chose to trust for this server, and
// that one is taken without reading the trust store.
//
// The channel is an interface: its implementation lives in a library of its own, with the TLS
// library it needs, loaded when a connection first asks for TLS (see TlsLibrary.h), so that a
// program that never speaks TLS never maps it.
namespace net {

// The server's certificate as the user is shown it.
struct CertificateInfo {
    // SHA-256 of the certificate, upper-case hexadecimal pairs joined by ":".
    std::string Fingerprint;
    // One line each (RFC 2253).
    std::string Subject;
    std::string Issuer;
    // Why the trust store did not vouch for it; empty when it did. For the certificate whose
    // fingerprint the user trusts, the store is not asked: only what is wrong with the
    // certificate itself (its name or address, its dates).
    std::string Problem;
};

// A fingerprint as the channel compares it: hexadecimal digits only, upper case; empty when the
// text holds anything else than the 64 digits of a SHA-256 and the ":" or spaces between them.
std::string NormalFingerprint(const std::string& text);

class TlsChannel {
public:
    enum class State {
        Handshaking, // needs more bytes from the server
        Open,        // the handshake is done and the server's certificate is trusted
        Untrusted,   // the handshake is done, but the certificate is not trusted: send nothing
        Failed,      // the handshake or a record failed
        Closed,      // the server ended the session (close_notify)
    };

    virtual ~TlsChannel() = default;
    TlsChannel(const TlsChannel&) = delete;
    TlsChannel& operator=(const TlsChannel&) = delete;

    // Bytes as they came from the server.
    virtual void Feed(const char* bytes, std::size_t count) = 0;
    // Takes the handshake as far as the bytes fed allow; the first call starts it.
    virtual State Handshake() = 0;
    virtual State CurrentState() const = 0;
    // Appends the plain text that the bytes fed so far carry; false when a record was bad or
    // the server ended the session with an alert.
    virtual bool ReadPlain(std::string& out) = 0;
    // Encrypts plain text for sending; false when the channel is not open.
    virtual bool WritePlain(const char* bytes, std::size_t count) = 0;
    // Moves what must go to the server to the end of `out`.
    virtual void TakeOutput(std::string& out) = 0;

    virtual const CertificateInfo& Certificate() const = 0;
    // Why the channel failed, in the TLS library's words.
    virtual const std::string& Failure() const = 0;
    // "TLSv1.3 TLS_AES_256_GCM_SHA384", once open.
    virtual std::string Description() const = 0;

protected:
    TlsChannel() = default;
};

} // namespace net
