#pragma once

#include "mail/Session/ReplyDeadline.h"
#include "net/velasock/TlsLink.h"
#include "net/velasock/VelaSocket.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

// ConnectionSession: one client's connection to its server, through the socket component the
// client is: reaching the server by its dotted address or its name, the deadline by which the
// server must next make progress, TLS on the connection, and reading what the server sends as
// plain text. The client owns it and keeps the protocol: it is told of each turn through hooks,
// and says through them whether the session goes on.
namespace mail {

class ConnectionSession {
public:
    struct Hooks {
        // The client's work has ended: nothing more is read or sent.
        std::function<bool()> stopped;
        // Looks at the socket's LastError after a call; true when the caller must stop, the
        // client having dealt with the failure.
        std::function<bool()> socketFailed;
        // The look-up of the server's name begins, with the name; and it found the address.
        std::function<void(const std::string& host)> resolving;
        std::function<void(const std::string& address)> resolved;
        // The connection is made; it has ended; the socket's look-up or connect countdown ran out.
        std::function<void()> connected;
        std::function<void()> closed;
        std::function<void()> timedOut;
        // Plain text the server sent; false when nothing more is to be read now.
        std::function<bool(std::string& plain)> received;
        // No progress within the reply limit, and no handler of the application running: the
        // words that say so.
        std::function<void(const std::string& text)> expired;
        // The handshake ended with a trusted certificate, or with one the user has not trusted
        // (see Tls().Certificate()); or TLS failed, in its words.
        std::function<void()> tlsEstablished;
        std::function<void()> tlsUntrusted;
        std::function<void(const std::string& failure)> tlsFailed;
    };

    // When a send hands bytes over, the application's events may run: before every piece, so
    // that a cancel or a timer comes between lines, or only while the system's buffer is full.
    enum class Pumping { BeforeEachPiece, OnlyWhenFull };

    ConnectionSession(net::TVelaSocket& socket, Hooks hooks, Pumping pumping, std::size_t readSize);
    ConnectionSession(const ConnectionSession&) = delete;
    ConnectionSession& operator=(const ConnectionSession&) = delete;

    // Starts the sockets library and the connection: at once to a dotted address, else once the
    // name is looked up. False when the library cannot be started, and nothing else is done.
    bool Open();
    // The socket's look-up has ended (its LookupDone): connects to what it found.
    void LookedUp();

    // The longest wait for progress, in seconds; 0 waits for ever.
    std::int32_t TimeoutReply() const { return timeoutReply_; }
    void setTimeoutReply(std::int32_t seconds) { timeoutReply_ = seconds; }
    void StartDeadline() { deadline_.Start(ReplyLimit()); }
    // Progress: from now on, `factor` times the limit more to wait.
    void Progress(int factor = 1) { deadline_.Progress(ReplyLimit(factor)); }
    void StopDeadline() { deadline_.Stop(); }
    // While the value lives, a handler of the application runs: its time is not the server's.
    [[nodiscard]] InHandler HandlerRunning() { return InHandler(handlers_); }
    bool HandlerActive() const { return handlers_ > 0; }

    // Starts TLS on the connection, right after the connect or after the server's yes.
    void BeginTls(const std::string& trustedFingerprint);
    void DropTls() { tls_.Drop(); }
    net::TlsLink& Tls() { return tls_; }
    const net::TlsLink& Tls() const { return tls_; }

    // Sends plain text: sealed once TLS has begun (and nothing before its channel is open),
    // else as it is.
    void Send(const char* bytes, std::size_t count, bool pumpFirst = true);
    // Hands bytes to the socket as they are, until all are taken, the client stops or a socket
    // error ends it; under BeforeEachPiece pumping before every attempt but, unless
    // `pumpFirst`, the first.
    void SendRaw(const char* bytes, std::size_t count, bool pumpFirst = true);

private:
    std::chrono::milliseconds ReplyLimit(int factor = 1) const { return std::chrono::seconds(timeoutReply_) * factor; }
    void Connected();
    void Read();
    // Bytes read under TLS: drives the handshake and appends the plain text; false when the
    // reading must stop.
    bool TakeTls(const char* bytes, std::size_t count, std::string& plain);
    void Expired();

    net::TVelaSocket& socket_;
    Hooks hooks_;
    Pumping pumping_;
    std::size_t readSize_;
    std::int32_t timeoutReply_ = 0;
    std::int32_t handlers_ = 0;
    // A read further up is taking what came: a notification meanwhile is left to it.
    bool reading_ = false;
    ReplyDeadline deadline_{[this] { Expired(); }};
    net::TlsLink tls_{[this](const char* bytes, std::size_t count) {
        SendRaw(bytes, count);
        return !hooks_.stopped();
    }};
};

} // namespace mail
