#pragma once

#include "tests/support/Loopback.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

// How the server plays its sessions.
struct SmtpScript {
    // What the server does once it has taken a connection: greet and serve, close it in an
    // orderly way, reset it, say nothing until the client gives up, or begin a greeting and
    // never end it, one more "220-" line at every trickle interval, until the client gives up.
    enum class Opening { Greet, Close, Reset, Silent, Trickle };

    std::uint16_t port = 0; // 0: a free port; a fixed one only in a test's own network
    std::vector<Opening> sessions{Opening::Greet}; // served one after the other
    // A reply may be of many lines, joined by the line end.
    std::string greeting = "220 peer ready";
    std::string mailFromReply = "250 sender ok";
    // The replies to the RCPT TO lines in turn; once they run out, each is "250 recipient ok".
    std::vector<std::string> recipientReplies{};
    // A reply to DATA other than a 354 one is followed by no message.
    std::string dataReply = "354 go ahead";
    std::string messageReply = "250 queued";
    // After its reply to the "." that ends the message: close at once, without waiting for
    // QUIT, or answer QUIT with this reply.
    bool closeAfterMessage = false;
    std::string quitReply = "221 bye";
    // After its reply to QUIT: keep the line open until the client closes it (for a minute
    // at most) instead of closing it at once.
    bool holdAfterQuit = false;
    // The keywords that a reply to EHLO offers, one a line after the greeting's; none answers
    // EHLO as an unknown command.
    std::vector<std::string> extensions{};
    // How the server ends its reply lines.
    std::string lineEnd = "\r\n";
    std::chrono::milliseconds trickleInterval{200};
};

// The server's side of SMTP sessions on 127.0.0.1, played on a thread of its own while the
// client runs on the test's thread or as another process. It answers every command
// positively, except those whose replies the script chooses.
class ScriptedSmtpServer {
public:
    explicit ScriptedSmtpServer(SmtpScript script = {});
    explicit ScriptedSmtpServer(std::string mailFromReply);
    ~ScriptedSmtpServer();
    ScriptedSmtpServer(const ScriptedSmtpServer&) = delete;
    ScriptedSmtpServer& operator=(const ScriptedSmtpServer&) = delete;

    std::uint16_t Port() const { return listener_.Port(); }
    // Everything the client sent in the first session, once all sessions are over.
    const std::string& Transcript();
    // Every session's, once all are over.
    const std::vector<std::string>& Transcripts();

private:
    void Serve();
    void ServeSession(int client, SmtpScript::Opening opening, std::string& transcript);
    void Join();

    testsupport::LoopbackListener listener_;
    SmtpScript script_;
    std::vector<std::string> transcripts_;
    std::thread thread_;
};

} // namespace testsupport
