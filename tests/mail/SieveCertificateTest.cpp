// Whom the server's certificate must name, for a session after STARTTLS: a server given as an
// address in any of its forms by the address the connection went to, one given by host name by
// that name. A server that fails gets nothing under TLS: no AUTHENTICATE, no script.
#include "tests/mail/SievePeer.h"

#include "tests/support/EventLoop.h"

#include <gmock/gmock.h>

#include <ostream>

namespace mail::sieve {
namespace {

using testing::ElementsAre;

struct Case {
    const char* server;      // as the user typed it; every address here reaches 127.0.0.1
    const char* certificate; // as SievePeerTest names them
    bool trusted;
};

void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.server << " with " << c.certificate;
}

class SieveCertificateTest : public SievePeerTest, public testing::WithParamInterface<Case> {};

TEST_P(SieveCertificateTest, TheCertificateMustNameTheAddressConnectedToOrTheHostNameTyped)
{
    const Case& c = GetParam();
    TrustTheTestAuthorityAlone();
    certificate = c.certificate;
    client.setServer(c.server);
    StartBan({"spam@example.org"});
    Reply(kGreeting);
    ASSERT_EQ(ClientLine(), "STARTTLS");
    Reply("OK \"Begin TLS negotiation now.\"\r\n");
    StartTls();
    if (c.trusted) {
        Reply("\"SASL\" \"PLAIN\"\r\n\"VERSION\" \"1.0\"\r\nOK \"TLS ready\"\r\n");
        EXPECT_EQ(ClientLine(), "AUTHENTICATE \"PLAIN\" \"AHVzZXIAc2VjcmV0\"");
        return;
    }
    ASSERT_TRUE(WaitForDone());
    EXPECT_THAT(Errors(), ElementsAre("error 4 Certificate not trusted (IP address mismatch): SHA-256 " +
                                      Fingerprint(c.certificate) + ", subject CN=localhost, issuer CN=Gorvane Test CA"));
    // Not a byte under TLS after the handshake.
    EXPECT_EQ(ClientLine(), "<closed>");
    EXPECT_THAT(sent, ElementsAre("STARTTLS"));
}

INSTANTIATE_TEST_SUITE_P(Forms, SieveCertificateTest,
                         testing::Values(Case{"127.1", "name-only", false}, Case{"2130706433", "name-only", false},
                                         Case{"0x7f.1", "name-only", false}, Case{"0177.0.0.1", "name-only", false},
                                         Case{"localhost", "name-only", true}, Case{"0x7f.1", "server", true}));

} // namespace
} // namespace mail::sieve
