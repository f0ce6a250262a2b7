#pragma once

#include "tests/support/Loopback.h"

#include <cstdint>
#include <string>
#include <thread>

namespace toolstest {

// The server's side of one SMTP session on 127.0.0.1, played on a thread of its own while the
// program under test runs as another process. It answers every command positively, except
// MAIL FROM, whose reply the test may choose.
class ScriptedSmtpServer {
public:
    explicit ScriptedSmtpServer(std::string mailFromReply = "250 sender ok");
    ~ScriptedSmtpServer();
    ScriptedSmtpServer(const ScriptedSmtpServer&) = delete;
    ScriptedSmtpServer& operator=(const ScriptedSmtpServer&) = delete;

    std::uint16_t Port() const { return listener_.Port(); }
    // Everything the client sent, once the session is over.
    const std::string& Transcript();

private:
    void Serve();

    testsupport::LoopbackListener listener_;
    std::string mailFromReply_;
    std::string transcript_;
    std::thread thread_;
};

} // namespace toolstest
