#pragma once

#include "mail/ManageSieve/ManageSieve.h"
#include "tests/e2e/TestCertificates.h"
#include "tests/support/Loopback.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

typedef struct ssl_st SSL;
typedef struct ssl_ctx_st SSL_CTX;

namespace mail::sieve {

// A user's own script, as the sessions' tests find it on the server.
inline const std::string kUserScript =
    "require \"fileinto\";\r\nif header :is \"x-list\" \"a\" { fileinto \"Lists\"; }\r\n";

// `text` as a ManageSieve literal: its length in braces, CR LF, and the bytes.
inline std::string Literal(const std::string& text)
{
    return "{" + std::to_string(text.size()) + "}\r\n" + text;
}

// The server's end of a ManageSieve session, played by the test between turns of the event
// loop, in plain text and, after StartTls, under TLS with a certificate of the test's own that
// the client is told to trust. The client's events are written down: "error 7 text", "done".
class SievePeerTest : public testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    // Bans the addresses and takes the connection that follows.
    void StartBan(const std::vector<std::string>& addresses);
    // Asks the client for a session (`begin` calls Ban, ListBans or Unban) and takes its connection.
    void StartSession(const std::function<void()>& begin);
    void Reply(const std::string& text);
    // Sends `unit` again and again, `most` bytes of it at most, while the client reads on, and
    // answers how many were handed over before the client closed; the peer is of no further
    // use then. Reply's writes wait for the socket; this one does not, so the client can take
    // more than the system buffers.
    std::size_t Stream(const std::string& unit, std::size_t most);
    // The client's next line without its CR LF; "<closed>" when it closed, "<silent>" when
    // nothing came. `count` bytes more than the line are taken with it when given (a literal).
    std::string ClientLine();
    // The next `count` bytes the client sends.
    std::string ClientBytes(std::size_t count);
    // A command of the client's that ends in a literal: its line, then the literal's bytes and
    // CR LF; answers the literal.
    std::string ClientScript(const std::string& command);
    // Answers the client's ClientHello and runs the handshake to its end.
    bool StartTls();
    // The greeting with STARTTLS, STARTTLS, the handshake, the capabilities again and a login:
    // ends with the client's LISTSCRIPTS read. The session is a ban of spam@example.org unless
    // `begin` asks for another.
    void ReachListScripts(const std::string& sasl = "PLAIN", const std::function<void()>& begin = {});
    // The same on the connection taken: from the greeting to the client's LISTSCRIPTS.
    void LogIn(const std::string& sasl = "PLAIN");
    bool WaitForDone();
    // Ends the connection of the session and takes the next one, in plain text again.
    void TakeNextConnection();
    std::vector<std::string> Errors() const;
    // From now on only the test's own authority vouches for a certificate, and no fingerprint
    // the user chose does.
    void TrustTheTestAuthorityAlone();
    static std::string Fingerprint(const std::string& certificate);

    static constexpr const char* kGreeting =
        "\"IMPLEMENTATION\" \"Scripted\"\r\n\"SASL\" \"\"\r\n\"SIEVE\" \"fileinto\"\r\n\"STARTTLS\"\r\n"
        "\"VERSION\" \"1.0\"\r\nOK \"ready\"\r\n";

    testsupport::LoopbackListener listener{8};
    // The certificate StartTls shows: "server" names localhost and 127.0.0.1, "name-only"
    // localhost alone.
    std::string certificate = "server";
    ManageSieve client;
    int peer = -1;
    std::vector<std::string> events;
    std::vector<std::string> sent;
    std::vector<ManageSieve::Step> steps;
    int done = 0;

private:
    void Pump();
    void Flush();
    void Read();

    static testsupport::TempDir* folder_;
    static e2e::TestCertificates* certificates_;
    static std::string setupError_;
    SSL_CTX* context_ = nullptr;
    SSL* session_ = nullptr;
    std::string wire_;
    bool closed_ = false;
    std::optional<testsupport::ScopedEnvironment> trustFile_;
    std::optional<testsupport::ScopedEnvironment> trustFolder_;
};

} // namespace mail::sieve
