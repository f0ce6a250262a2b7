// The TLS channel against an OpenSSL server of the test's own, the two joined by memory
// buffers: the bytes each one leaves are handed to the other, as a socket would carry them.
#include "net/velasock/TlsChannel.h"
#include "net/velasock/TlsLibrary.h"
#include "net/velasock/TlsLink.h"
#include "net/velasock/TlsPreparation.h"
#include "tests/e2e/TestCertificates.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TempDir.h"

#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/ssl.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

namespace net {
namespace {

using namespace std::string_literals;
using State = TlsChannel::State;

ServerIdentity Named(const std::string& name)
{
    return ServerIdentity::HostName(name);
}

// The address a.b.c.d as the socket connects to it.
ServerIdentity At(unsigned char a, unsigned char b, unsigned char c, unsigned char d)
{
    const unsigned char bytes[] = {a, b, c, d};
    std::uint32_t address = 0;
    std::memcpy(&address, bytes, sizeof address);
    return ServerIdentity::Address(address);
}

// The system's OpenSSL policy may refuse old protocols by itself (Debian's does). This program
// loads a policy that allows everything, before any other use of OpenSSL, so that only the
// channel's own minimum stands between it and an old server.
class PermissivePolicy : public testing::Environment {
public:
    void SetUp() override
    {
        folder_ = std::make_unique<testsupport::TempDir>();
        const std::string path = *folder_ / "openssl.cnf";
        testsupport::WriteFile(path, "openssl_conf = conf\n[conf]\nssl_conf = ssl\n[ssl]\n"
                                     "system_default = policy\n[policy]\nMinProtocol = None\n"
                                     "CipherString = DEFAULT:@SECLEVEL=0\n");
        OPENSSL_INIT_SETTINGS* settings = OPENSSL_INIT_new();
        OPENSSL_INIT_set_config_filename(settings, path.c_str());
        OPENSSL_init_ssl(OPENSSL_INIT_LOAD_CONFIG, settings);
        OPENSSL_INIT_free(settings);
    }

private:
    std::unique_ptr<testsupport::TempDir> folder_;
};

const testing::Environment* const kPolicy = testing::AddGlobalTestEnvironment(new PermissivePolicy);

// A TLS server on memory buffers.
class MemoryServer {
public:
    MemoryServer(const std::string& certificate, const std::string& key, int maxVersion = 0)
    {
        context_ = SSL_CTX_new(TLS_server_method());
        if (maxVersion != 0)
            SSL_CTX_set_max_proto_version(context_, maxVersion);
        ready_ = SSL_CTX_use_certificate_chain_file(context_, certificate.c_str()) == 1 &&
                 SSL_CTX_use_PrivateKey_file(context_, key.c_str(), SSL_FILETYPE_PEM) == 1;
        session_ = SSL_new(context_);
        in_ = BIO_new(BIO_s_mem());
        out_ = BIO_new(BIO_s_mem());
        SSL_set_bio(session_, in_, out_);
        SSL_set_accept_state(session_);
    }
    ~MemoryServer()
    {
        SSL_free(session_);
        SSL_CTX_free(context_);
    }

    bool Ready() const { return ready_; }
    // Takes the client's bytes, answers what it can; returns what goes back.
    std::string Take(const std::string& fromClient)
    {
        BIO_write(in_, fromClient.data(), static_cast<int>(fromClient.size()));
        if (!SSL_is_init_finished(session_))
            SSL_do_handshake(session_);
        char block[4096];
        for (int count; SSL_is_init_finished(session_) && (count = SSL_read(session_, block, sizeof block)) > 0;)
            received_.append(block, static_cast<std::size_t>(count));
        ERR_clear_error();
        return Output();
    }
    std::string Send(const std::string& text)
    {
        SSL_write(session_, text.data(), static_cast<int>(text.size()));
        return Output();
    }
    std::string SayGoodbye()
    {
        SSL_shutdown(session_);
        return Output();
    }
    const std::string& Received() const { return received_; }

private:
    std::string Output()
    {
        std::string out;
        char block[4096];
        for (int count; (count = BIO_read(out_, block, sizeof block)) > 0;)
            out.append(block, static_cast<std::size_t>(count));
        return out;
    }

    SSL_CTX* context_ = nullptr;
    SSL* session_ = nullptr;
    BIO* in_ = nullptr;
    BIO* out_ = nullptr;
    bool ready_ = false;
    std::string received_;
};

class TlsChannelTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        folder_ = new testsupport::TempDir;
        certificates_ = new e2e::TestCertificates;
        error_ = certificates_->MakeAuthority(folder_->path());
        if (error_.empty())
            error_ = certificates_->MakeServer("localhost", "localhost");
        if (error_.empty())
            error_ = certificates_->MakeServer("expired", "localhost", -1);
        if (error_.empty())
            error_ = certificates_->MakeServer("name-only", "localhost", 2, e2e::TestCertificates::Loopback::NotNamed);
    }
    static void TearDownTestSuite()
    {
        delete certificates_;
        delete folder_;
    }
    void SetUp() override { ASSERT_EQ(error_, ""); }

    // A channel from the program's own TLS library, as a connection gets one.
    static std::unique_ptr<TlsChannel> NewChannel(const ServerIdentity& server, const std::string& fingerprint)
    {
        std::string failure;
        std::unique_ptr<TlsChannel> channel = TlsLibrary::Program().Open(server, fingerprint, failure);
        EXPECT_NE(channel, nullptr) << failure;
        return channel;
    }

    // Runs the handshake to its end, the bytes passed back and forth.
    State Handshake(TlsChannel& client, MemoryServer& server)
    {
        State state = client.Handshake();
        for (int round = 0; round < 10 && state == State::Handshaking; ++round) {
            std::string toServer;
            client.TakeOutput(toServer);
            const std::string toClient = server.Take(toServer);
            client.Feed(toClient.data(), toClient.size());
            state = client.Handshake();
        }
        // The client's last flight, and what the server sends after the handshake (its session
        // tickets), which the client reads with the first text.
        std::string last;
        client.TakeOutput(last);
        const std::string after = server.Take(last);
        client.Feed(after.data(), after.size());
        return state;
    }

    static testsupport::TempDir* folder_;
    static e2e::TestCertificates* certificates_;
    static std::string error_;
    // Only the test CA vouches for anything here.
    testsupport::ScopedEnvironment trustFile_{"SSL_CERT_FILE", certificates_->AuthorityFile()};
    testsupport::ScopedEnvironment trustFolder_{"SSL_CERT_DIR", folder_->path()};
};

testsupport::TempDir* TlsChannelTest::folder_ = nullptr;
e2e::TestCertificates* TlsChannelTest::certificates_ = nullptr;
std::string TlsChannelTest::error_;

TEST_F(TlsChannelTest, ATrustedServerGetsAnOpenChannelThatCarriesTextBothWaysUntilItsGoodbye)
{
    MemoryServer server(certificates_->CertificateFile("localhost"), certificates_->KeyFile("localhost"));
    ASSERT_TRUE(server.Ready());
    const auto channel = NewChannel(Named("localhost"), "");
    ASSERT_NE(channel, nullptr);
    TlsChannel& client = *channel;
    ASSERT_EQ(Handshake(client, server), State::Open) << client.Failure();
    EXPECT_EQ(client.Certificate().Problem, "");
    EXPECT_EQ(client.Certificate().Fingerprint, certificates_->Fingerprint("localhost"));
    EXPECT_TRUE(client.Description().starts_with("TLSv1.3 ")) << client.Description();

    ASSERT_TRUE(client.WritePlain("EHLO me\r\n", 9));
    std::string toServer;
    client.TakeOutput(toServer);
    EXPECT_EQ(toServer.find("EHLO"), std::string::npos) << "sent in plain text";
    server.Take(toServer);
    EXPECT_EQ(server.Received(), "EHLO me\r\n");

    const std::string reply = server.Send("250 hello\r\n");
    client.Feed(reply.data(), reply.size());
    std::string plain;
    ASSERT_TRUE(client.ReadPlain(plain));
    EXPECT_EQ(plain, "250 hello\r\n");

    const std::string goodbye = server.SayGoodbye();
    client.Feed(goodbye.data(), goodbye.size());
    plain.clear();
    EXPECT_TRUE(client.ReadPlain(plain));
    EXPECT_EQ(client.CurrentState(), State::Closed);
    // The channel says goodbye back, so that a server waiting for it closes at once.
    std::string answer;
    client.TakeOutput(answer);
    EXPECT_FALSE(answer.empty());
    EXPECT_FALSE(client.WritePlain("QUIT\r\n", 6));
}

TEST_F(TlsChannelTest, ACertificateThatFailsTheCheckIsUntrustedUnlessItIsTheOneTheUserTrusts)
{
    const struct {
        const char* certificate;
        ServerIdentity server; // the server's name, or the address connected to
        const char* problem;
    } cases[] = {
        {"expired", Named("localhost"), "certificate has expired"},
        {"localhost", Named("mail.example.org"), "hostname mismatch"},
        // A loopback address that the certificate (IP:127.0.0.1) does not name.
        {"localhost", At(127, 0, 0, 2), "IP address mismatch"},
        // The address of a server whose certificate names only its host name.
        {"name-only", At(127, 0, 0, 1), "IP address mismatch"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.certificate) + " " + c.server.Name() + " " + std::to_string(c.server.AddressBytes()));
        for (const bool pinned : {false, true}) {
            MemoryServer server(certificates_->CertificateFile(c.certificate), certificates_->KeyFile(c.certificate));
            const std::string fingerprint = certificates_->Fingerprint(c.certificate);
            const auto channel = NewChannel(c.server, pinned ? fingerprint : "");
            ASSERT_NE(channel, nullptr);
            TlsChannel& client = *channel;
            const State state = Handshake(client, server);
            EXPECT_EQ(client.Certificate().Problem, c.problem);
            EXPECT_EQ(client.Certificate().Fingerprint, fingerprint);
            EXPECT_EQ(client.Certificate().Subject, "CN=localhost");
            EXPECT_EQ(client.Certificate().Issuer, "CN=Gorvane Test CA");
            EXPECT_EQ(state, pinned ? State::Open : State::Untrusted);
            // Nothing goes to a server that is not trusted.
            EXPECT_EQ(client.WritePlain("x", 1), pinned);
        }
    }
    // The address the certificate names is as good as its name, written in any case or with
    // the root's dot.
    for (const ServerIdentity& server : {At(127, 0, 0, 1), Named("LocalHost"), Named("localhost.")}) {
        SCOPED_TRACE(server.Name());
        MemoryServer peer(certificates_->CertificateFile("localhost"), certificates_->KeyFile("localhost"));
        const auto channel = NewChannel(server, "");
        ASSERT_NE(channel, nullptr);
        EXPECT_EQ(Handshake(*channel, peer), State::Open) << channel->Certificate().Problem;
    }
}

// Reading the whole system bundle costs more than the rest of a handshake: the store is read
// only for a certificate that must be checked against it, once for the place it is read from.
// The bundle's content is changed under the channel to show when it is read.
TEST_F(TlsChannelTest, TheTrustStoreIsReadOnceAndOnlyForACertificateThatMustBeCheckedAgainstIt)
{
    const testsupport::TempDir place;
    const std::string bundle = place / "bundle.pem";
    testsupport::WriteFile(bundle, "");
    testsupport::ScopedEnvironment file("SSL_CERT_FILE", bundle);
    testsupport::ScopedEnvironment folder("SSL_CERT_DIR", place.path());
    const std::string authority = testsupport::ReadFile(certificates_->AuthorityFile());
    const std::string trusted = certificates_->Fingerprint("localhost");

    // Step by step: what the bundle holds now, the fingerprint the user trusts, and the outcome.
    const struct {
        const char* step;
        bool authorityInBundle;
        const char* certificate;
        std::string fingerprint;
        State state;
        const char* problem;
    } steps[] = {
        // Trusted by its fingerprint: the store is not read, and who issued it is not asked.
        {"pinned, empty bundle", false, "localhost", trusted, State::Open, ""},
        // Now a certificate must be checked, and the bundle, filled meanwhile, is read.
        {"unpinned, bundle filled", true, "localhost", "", State::Open, ""},
        // The fingerprint of another certificate stands for nothing: the store judges.
        {"another certificate's fingerprint", true, "expired", trusted, State::Untrusted, "certificate has expired"},
        // Read once: emptying the bundle afterwards changes nothing for this process.
        {"unpinned, bundle emptied", false, "localhost", "", State::Open, ""},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.step);
        testsupport::WriteFile(bundle, step.authorityInBundle ? authority : "");
        MemoryServer server(certificates_->CertificateFile(step.certificate), certificates_->KeyFile(step.certificate));
        ASSERT_TRUE(server.Ready());
        const auto channel = NewChannel(Named("localhost"), step.fingerprint);
        ASSERT_NE(channel, nullptr);
        EXPECT_EQ(Handshake(*channel, server), step.state);
        EXPECT_EQ(channel->Certificate().Problem, step.problem);
    }

    // Another place is another store, read when first needed.
    const std::string other = place / "other.pem";
    testsupport::WriteFile(other, "");
    testsupport::ScopedEnvironment otherFile("SSL_CERT_FILE", other);
    MemoryServer server(certificates_->CertificateFile("localhost"), certificates_->KeyFile("localhost"));
    const auto channel = NewChannel(Named("localhost"), "");
    ASSERT_NE(channel, nullptr);
    EXPECT_EQ(Handshake(*channel, server), State::Untrusted);
    EXPECT_EQ(channel->Certificate().Problem, "unable to get local issuer certificate");
}

// A program that will speak TLS has the library prepared on a thread of its own; channels
// opened while that runs, on this thread, are as good as any.
TEST_F(TlsChannelTest, ChannelsOpenedWhileTheLibraryIsPreparedAreJudgedAsAnyOther)
{
    const TlsPreparation preparation(TlsLibrary::Program(), true);
    for (const char* certificate : {"localhost", "expired"}) {
        SCOPED_TRACE(certificate);
        MemoryServer server(certificates_->CertificateFile(certificate), certificates_->KeyFile(certificate));
        const auto channel = NewChannel(Named("localhost"), "");
        ASSERT_NE(channel, nullptr);
        EXPECT_EQ(Handshake(*channel, server), certificate == std::string("localhost") ? State::Open : State::Untrusted);
    }
}

// A name the check cannot take would leave the certificate's name unchecked: such a server is
// not trusted, whatever its certificate, as if the name did not match.
TEST_F(TlsChannelTest, ANameThatCannotBeCheckedLeavesTheCertificateUntrusted)
{
    const std::string tooLongForTls = std::string(63, 'a') + "." + std::string(63, 'b') + "." + std::string(63, 'c') +
                                      "." + std::string(63, 'd') + ".localhost";
    const std::string names[] = {
        "",                               // nothing to check
        ".",
        "127.1",                          // the resolver reads these as 127.0.0.1
        "2130706433",
        "0x7f.1",
        "0177.0.0.1",
        "mail.example.4",
        "::1",                            // IPv6, which the connection never reaches
        "[::1]",
        "local host",
        "localhost..",
        "*.localhost",
        "localhost\0.example.org"s,
        "l\xC3\xB6" "calhost",
        tooLongForTls,                    // OpenSSL refuses it for SNI
    };
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        for (const bool pinned : {false, true}) {
            MemoryServer server(certificates_->CertificateFile("localhost"), certificates_->KeyFile("localhost"));
            const std::string fingerprint = certificates_->Fingerprint("localhost");
            const auto channel = NewChannel(Named(name), pinned ? fingerprint : "");
            ASSERT_NE(channel, nullptr);
            TlsChannel& client = *channel;
            const State state = Handshake(client, server);
            EXPECT_EQ(client.Certificate().Problem,
                      "the server's name \"" + name + "\" cannot be checked against a certificate");
            EXPECT_EQ(client.Certificate().Fingerprint, fingerprint);
            // Only the user's own choice of this very certificate opens it.
            EXPECT_EQ(state, pinned ? State::Open : State::Untrusted);
            EXPECT_EQ(client.WritePlain("AUTH PLAIN\r\n", 12), pinned);
            std::string toServer;
            client.TakeOutput(toServer);
            server.Take(toServer);
            EXPECT_EQ(server.Received(), pinned ? "AUTH PLAIN\r\n" : "");
        }
    }
}

TEST_F(TlsChannelTest, AServerWithNothingNewerThanTls11IsRefused)
{
    MemoryServer server(certificates_->CertificateFile("localhost"), certificates_->KeyFile("localhost"),
                        TLS1_1_VERSION);
    ASSERT_TRUE(server.Ready());
    const auto channel = NewChannel(Named("localhost"), "");
    ASSERT_NE(channel, nullptr);
    TlsChannel& client = *channel;
    EXPECT_EQ(Handshake(client, server), State::Failed);
    EXPECT_NE(client.Failure(), "");
}

// A TLS library that cannot be loaded, or that offers no channel, ends TLS as any failure of
// TLS does: with the reason, and not a byte in plain text once TLS has begun.
TEST(TlsLibraryTest, ALibraryThatGivesNoChannelFailsTheLinkWithTheReason)
{
    const struct {
        const char* library;
        const char* failure;
        const char* loaderSays; // the dynamic loader's words, or nothing
    } cases[] = {
        {"NO_SUCH_TLS.DLL", "TLS failed: cannot load libno_such_tls.so: ", "cannot open shared object file"},
        {"PLATFORM_MESSAGES.DLL", "TLS failed: libplatform_messages.so offers no TLS channel", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.library);
        TlsLibrary library(c.library);
        std::string sent;
        TlsLink link(
            [&sent](const char* bytes, std::size_t count) {
                sent.append(bytes, count);
                return true;
            },
            library);
        EXPECT_EQ(link.Begin(Named("localhost"), ""), TlsLink::Outcome::Failed);
        EXPECT_TRUE(link.Failure().starts_with(c.failure)) << link.Failure();
        EXPECT_NE(link.Failure().find(c.loaderSays), std::string::npos) << link.Failure();
        EXPECT_TRUE(link.Active());
        EXPECT_FALSE(link.Encrypted());
        EXPECT_EQ(link.Take("\x16\x03\x01", 3), TlsLink::Outcome::Failed);
        EXPECT_FALSE(link.Write("QUIT\r\n", 6));
        EXPECT_EQ(link.SealLast("QUIT\r\n", 6), "");
        EXPECT_EQ(sent, "");
        link.Drop();
        EXPECT_FALSE(link.Active());
    }
}

// A preparation that cannot load the library says nothing itself: the channel asked for
// afterwards fails with the reason, as it would unprepared.
TEST(TlsLibraryTest, AFailedPreparationLeavesTheReasonToTheChannelAskedFor)
{
    TlsLibrary library("NO_SUCH_TLS.DLL");
    { const TlsPreparation preparation(library, true); }
    std::string failure;
    EXPECT_EQ(library.Open(ServerIdentity::HostName("localhost"), "", failure), nullptr);
    EXPECT_TRUE(failure.starts_with("cannot load libno_such_tls.so: ")) << failure;
}

TEST(Fingerprint, AFingerprintIsComparedByItsDigitsAlone)
{
    const std::string digits(64, 'A');
    std::string colons;
    for (int i = 0; i < 32; ++i)
        colons += (i ? ":" : "") + std::string("aa");
    EXPECT_EQ(NormalFingerprint(colons), digits);
    EXPECT_EQ(NormalFingerprint(digits), digits);
    EXPECT_EQ(NormalFingerprint(std::string(62, 'A')), "");
    EXPECT_EQ(NormalFingerprint(std::string(63, 'A') + "G"), "");
    EXPECT_EQ(NormalFingerprint(""), "");
}

} // namespace
} // namespace net
