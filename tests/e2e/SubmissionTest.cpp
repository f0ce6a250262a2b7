// Submission to a provider, judged by real peers: mailsend (and the mail sender itself, in this
// process) sends to Python's aiosmtpd with STARTTLS or with TLS from the first byte, under
// certificates that the test makes with openssl, and with a login that the server checks;
// Python's email package reads what arrived.
#include "mail/Inetmail/SendMail.h"
#include "tests/e2e/MailPeers.h"
#include "tests/e2e/TestCertificates.h"
#include "tests/support/EventLoop.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TempDir.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <tuple>
#include <utility>
#include <string>
#include <vector>

namespace {

using e2e::Finished;
using testing::Contains;
using testing::HasSubstr;
using testing::Not;
using testsupport::PathExists;
using testsupport::ReadFile;
using testsupport::WriteFile;

// The user name goes to the server as given; the events show it as a text of the ANSI code
// page, so it is kept to ASCII here. The password is UTF-8 beyond ASCII.
constexpr const char* kUser = "joerg@example.org";
constexpr const char* kPassword = "s3cr\xC3\xA9t p\xC3\xA4ss";

std::string Base64(const std::string& bytes)
{
    return QByteArray::fromStdString(bytes).toBase64().toStdString();
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

class SubmissionTest : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        folder_ = new testsupport::TempDir;
        certificates_ = new e2e::TestCertificates;
        setupError_ = certificates_->MakeAuthority(folder_->path());
        for (const auto& [name, host, days] : std::vector<std::tuple<std::string, std::string, int>>{
                 {"good", "localhost", 2}, {"expired", "localhost", -1}, {"other", "mail.example.org", 2}}) {
            if (setupError_.empty())
                setupError_ = certificates_->MakeServer(name, host, days);
        }
        if (setupError_.empty())
            setupError_ = certificates_->MakeServer("name-only", "localhost", 2, e2e::TestCertificates::Loopback::NotNamed);
        // Password files are their owner's alone, or mailsend refuses them.
        const std::vector<std::pair<std::string, std::string>> passwords = {
            {"password", std::string(kPassword) + "\n"},
            {"wrong-password", "not it\n"},
            {"password-crlf", std::string(kPassword) + "\r\nnot it\r\n"},
            {"password-unended", kPassword},
        };
        for (const auto& [name, content] : passwords) {
            WriteFile(*folder_ / name, content);
            std::filesystem::permissions(*folder_ / name, std::filesystem::perms::owner_read);
        }
        WriteFile(*folder_ / "body.txt", "Gr\xFC\xDF" "e,\r\n.\r\nEnde\r\n");
        WriteFile(*folder_ / "empty-ca.pem", "");
    }

    static void TearDownTestSuite()
    {
        delete certificates_;
        delete folder_;
    }

    void SetUp() override
    {
        ASSERT_EQ(setupError_, "");
        std::filesystem::create_directories(store_);
    }

    // The server: "starttls", "implicit" or "none", with a certificate by name.
    void StartServer(const std::string& tls, const std::string& certificate = "good", std::vector<std::string> more = {})
    {
        std::vector<std::string> arguments = {"--tls", tls, "--user", kUser, "--password", kPassword};
        if (tls != "none")
            arguments.insert(arguments.end(), {"--cert", certificates_->CertificateFile(certificate), "--key",
                                               certificates_->KeyFile(certificate)});
        arguments.insert(arguments.end(), more.begin(), more.end());
        arguments.push_back(store_);
        server_ = std::make_unique<e2e::PythonPeer>();
        ASSERT_EQ(server_->Start("smtp_submission.py", arguments), "");
    }

    // mailsend to `port` on "localhost" (or on `server`), trusting the test CA unless told
    // otherwise.
    Finished Send(std::uint16_t port, std::vector<std::string> more, const std::string& trustStore = "",
                  const std::string& server = "localhost")
    {
        std::vector<std::string> arguments = {"--server", server, "--port", std::to_string(port),
                                              "--from", "from@example.org", "--to", "to@example.org",
                                              "--subject", "Hallo", "--body", *folder_ / "body.txt"};
        arguments.insert(arguments.end(), more.begin(), more.end());
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("SSL_CERT_FILE",
                           QString::fromStdString(trustStore.empty() ? certificates_->AuthorityFile() : trustStore));
        // The system's own authorities are no part of these tests.
        environment.insert("SSL_CERT_DIR", QString::fromStdString(folder_->path()));
        return e2e::RunToEnd(MAILSEND_PROGRAM, arguments, environment);
    }

    // The same send with the login through the mail sender in this process, trusting the test
    // CA; its events as mailsend prints them, without the names of the codes: "error 22 text",
    // "done".
    std::vector<std::string> SendHere(const std::string& server, std::uint16_t port, mail::TSecurity security)
    {
        testsupport::ScopedEnvironment trustFile("SSL_CERT_FILE", certificates_->AuthorityFile());
        testsupport::ScopedEnvironment trustFolder("SSL_CERT_DIR", folder_->path());
        mail::SendMail sender;
        std::vector<std::string> events;
        sender.OnMailInfo = [&events](platform::component::TComponent*, mail::SendMailInfo info, const std::string& text) {
            events.push_back("info " + std::to_string(info) + " " + text);
        };
        sender.OnMailError = [&events](platform::component::TComponent*, mail::SendMailError error, const std::string& text) {
            events.push_back("error " + std::to_string(error) + " " + text);
        };
        bool done = false;
        sender.OnDone = [&events, &done](platform::component::TComponent*) {
            events.push_back("done");
            done = true;
        };
        sender.setSMTP_Server(server);
        sender.setSMTP_Port(port);
        sender.setFROM_Address("from@example.org");
        sender.setTO_Address("to@example.org");
        sender.setSubject("Hallo");
        sender.setMailText({"Ende"});
        sender.setSecurity(security);
        sender.setUserName(kUser);
        sender.setPassword(kPassword);
        sender.setAction(mail::TMailAction::Send_Mail);
        EXPECT_TRUE(testsupport::RunUntil([&done] { return done; })) << "the send never ended";
        return events;
    }

    std::vector<std::string> Login(const std::string& passwordFile = "password")
    {
        return {"--user", kUser, "--password-file", *folder_ / passwordFile};
    }

    bool Delivered() const { return PathExists(store_ + "/message-1.json"); }

    // What the server saw, once it has stopped.
    std::vector<std::string> ServerSaw() { return server_->Stop(); }

    static testsupport::TempDir* folder_;
    static e2e::TestCertificates* certificates_;
    static std::string setupError_;
    testsupport::TempDir storeFolder_;
    const std::string store_ = storeFolder_ / "store";
    std::unique_ptr<e2e::PythonPeer> server_;
};

testsupport::TempDir* SubmissionTest::folder_ = nullptr;
e2e::TestCertificates* SubmissionTest::certificates_ = nullptr;
std::string SubmissionTest::setupError_;

TEST_F(SubmissionTest, StartTlsAndTlsFromTheFirstByteDeliverAfterEitherLogin)
{
    const struct {
        const char* tls;
        const char* security;
        const char* mechanism;
    } cases[] = {
        {"starttls", "starttls", "PLAIN"},
        {"starttls", "starttls", "LOGIN"},
        {"implicit", "tls", "PLAIN"},
        {"implicit", "tls", "LOGIN"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.tls) + " " + c.mechanism);
        std::filesystem::remove_all(store_);
        std::filesystem::create_directories(store_);
        StartServer(c.tls, "good", {"--mechanisms", c.mechanism});
        std::vector<std::string> more = Login();
        more.insert(more.end(), {"--security", c.security});
        const Finished send = Send(server_->Port(), more);
        EXPECT_EQ(send.status, 0) << send.err << send.out;
        const std::vector<std::string> events = Lines(send.out);
        EXPECT_THAT(events, Contains(HasSubstr("info 16 Info_TlsStarted TLSv1.")));
        EXPECT_THAT(events, Contains(std::string("info 17 Info_LoggedIn ") + kUser));
        // The credentials never show, in either form.
        EXPECT_THAT(send.out, Not(HasSubstr(kPassword)));
        EXPECT_THAT(send.out, Not(HasSubstr(Base64(kPassword))));
        EXPECT_THAT(send.out, Not(HasSubstr(Base64(std::string(1, '\0') + kUser + '\0' + kPassword))));
        if (std::string(c.mechanism) == "PLAIN")
            EXPECT_THAT(events, Contains("info 2 Info_Sending AUTH PLAIN ********\\r\\n"));
        else
            EXPECT_THAT(events, Contains("info 2 Info_Sending ********\\r\\n"));

        const std::vector<std::string> saw = ServerSaw();
        EXPECT_THAT(saw, Contains(std::string("auth ") + c.mechanism + " " + kUser + " ok"));
        ASSERT_TRUE(Delivered());
        const QJsonObject envelope =
            QJsonDocument::fromJson(QByteArray::fromStdString(ReadFile(store_ + "/message-1.json"))).object();
        EXPECT_EQ(envelope["login"].toString().toStdString(), kUser);
        std::string parseError;
        const QJsonObject message = e2e::ParseMessage(store_ + "/message-1.eml", parseError);
        ASSERT_EQ(parseError, "");
        EXPECT_EQ(e2e::Strings(message["defects"]), std::vector<std::string>{});
        EXPECT_EQ(message["subject"].toString().toStdString(), "Hallo");
        EXPECT_THAT(e2e::Bytes(message["body_hex"]), testing::StartsWith("Gr\xFC\xDF" "e,\n.\nEnde\n"));
    }
}

TEST_F(SubmissionTest, ThePasswordIsTheFirstLineOfItsFileWhateverEndsIt)
{
    for (const char* file : {"password-crlf", "password-unended"}) {
        SCOPED_TRACE(file);
        StartServer("starttls");
        std::vector<std::string> more = Login(file);
        more.insert(more.end(), {"--security", "starttls"});
        const Finished send = Send(server_->Port(), more);
        EXPECT_EQ(send.status, 0) << send.err << send.out;
        EXPECT_THAT(ServerSaw(), Contains(std::string("auth PLAIN ") + kUser + " ok"));
    }
}

TEST_F(SubmissionTest, AWrongPasswordEndsTheSendWithTheServersText)
{
    StartServer("starttls");
    std::vector<std::string> more = Login("wrong-password");
    more.insert(more.end(), {"--security", "starttls"});
    const Finished send = Send(server_->Port(), more);
    EXPECT_EQ(send.status, 77);
    EXPECT_EQ(send.err, "mailsend: localhost:" + std::to_string(server_->Port()) + ": the server refused the login of " +
                            kUser + ": 535 5.7.8 Authentication credentials invalid\n");
    EXPECT_THAT(Lines(send.out), Contains("error 23 Error_LoginRefused Login refused: 535 5.7.8 Authentication "
                                          "credentials invalid"));
    EXPECT_THAT(ServerSaw(), Contains(std::string("auth PLAIN ") + kUser + " refused"));
    EXPECT_FALSE(Delivered());
}

TEST_F(SubmissionTest, AServerWithoutStartTlsGetsNoCredentialsWhenTlsWasAskedFor)
{
    // This server would even take the login over plain text.
    StartServer("none");
    std::vector<std::string> more = Login();
    more.insert(more.end(), {"--security", "starttls"});
    const Finished send = Send(server_->Port(), more);
    EXPECT_EQ(send.status, 69);
    EXPECT_EQ(send.err,
              "mailsend: localhost:" + std::to_string(server_->Port()) + ": the server does not offer STARTTLS\n");
    EXPECT_THAT(Lines(send.out), Contains("error 20 Error_TlsNotOffered The server does not offer STARTTLS"));
    const std::vector<std::string> saw = ServerSaw();
    EXPECT_THAT(saw, Not(Contains(HasSubstr("AUTH"))));
    EXPECT_THAT(saw, Not(Contains(HasSubstr("auth "))));
    EXPECT_THAT(saw, Not(Contains("command MAIL")));
    EXPECT_FALSE(Delivered());
}

TEST_F(SubmissionTest, ALoginIsNeverSentOverPlainText)
{
    StartServer("none");
    const Finished send = Send(server_->Port(), Login());
    EXPECT_EQ(send.status, 64);
    EXPECT_THAT(Lines(send.out), Contains("error 25 Error_LoginNeedsEncryption The user name and password are sent "
                                          "only over an encrypted connection"));
    EXPECT_THAT(ServerSaw(), Not(Contains(HasSubstr("AUTH"))));
    EXPECT_FALSE(Delivered());
}

TEST_F(SubmissionTest, AManInTheMiddleWhoStripsStartTlsGetsNeitherCredentialsNorMail)
{
    StartServer("starttls");
    e2e::PythonPeer middle;
    ASSERT_EQ(middle.Start("smtp_strip_starttls.py", {std::to_string(server_->Port())}), "");
    std::vector<std::string> more = Login();
    more.insert(more.end(), {"--security", "starttls"});
    const Finished send = Send(middle.Port(), more);
    EXPECT_EQ(send.status, 69);
    EXPECT_THAT(Lines(send.out), Contains("error 20 Error_TlsNotOffered The server does not offer STARTTLS"));
    const std::vector<std::string> client = middle.Stop();
    ASSERT_FALSE(client.empty());
    EXPECT_THAT(client.front(), testing::StartsWith("client EHLO "));
    EXPECT_THAT(std::vector<std::string>(client.begin() + 1, client.end()), testing::ElementsAre("client QUIT"));
    EXPECT_THAT(ServerSaw(), Not(Contains(HasSubstr("auth "))));
    EXPECT_FALSE(Delivered());
}

TEST_F(SubmissionTest, ACertificateThatCannotBeTrustedEndsTheSendAtTheHandshake)
{
    const struct {
        const char* certificate;
        const char* trustStore; // empty: the test CA
        const char* problem;
    } cases[] = {
        {"good", "empty-ca.pem", "unable to get local issuer certificate"},
        {"expired", "", "certificate has expired"},
        {"other", "", "hostname mismatch"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.certificate);
        for (const char* tls : {"implicit", "starttls"}) {
            SCOPED_TRACE(tls);
            StartServer(tls, c.certificate);
            std::vector<std::string> more = Login();
            more.insert(more.end(), {"--security", std::string(tls) == "implicit" ? "tls" : "starttls"});
            const Finished send =
                Send(server_->Port(), more, *c.trustStore ? *folder_ / c.trustStore : std::string());
            // Whether to take it is the user's to say, as a login is.
            EXPECT_EQ(send.status, 77);
            EXPECT_EQ(send.err, "mailsend: localhost:" + std::to_string(server_->Port()) +
                                    ": the server's certificate is not trusted (" + c.problem +
                                    "); to trust it all the same, give --trust-fingerprint " +
                                    certificates_->Fingerprint(c.certificate) + "\n");
            const std::vector<std::string> events = Lines(send.out);
            const std::string expected = "error 22 Error_CertificateUntrusted Certificate not trusted (" +
                                         std::string(c.problem) + "): SHA-256 " +
                                         certificates_->Fingerprint(c.certificate);
            EXPECT_THAT(events, Contains(testing::StartsWith(expected))) << send.out;
            ASSERT_FALSE(events.empty());
            // Nothing after the handshake: the error is followed by the end alone.
            const auto error = std::find_if(events.begin(), events.end(),
                                            [](const std::string& line) { return line.starts_with("error 22"); });
            ASSERT_NE(error, events.end());
            EXPECT_EQ(std::vector<std::string>(error + 1, events.end()), std::vector<std::string>{"done"});
            EXPECT_THAT(ServerSaw(), Not(Contains(HasSubstr("AUTH"))));
            EXPECT_FALSE(Delivered());
        }
    }
}

TEST_F(SubmissionTest, AServerGivenByAddressInAnyFormMustShowACertificateForTheAddressConnectedTo)
{
    const struct {
        const char* server;      // as the user typed it; every address here reaches 127.0.0.1
        const char* certificate; // "name-only" names localhost alone, "good" 127.0.0.1 as well
        bool trusted;
    } cases[] = {
        {"127.1", "name-only", false},
        {"2130706433", "name-only", false},
        {"0x7f.1", "name-only", false},
        {"0177.0.0.1", "name-only", false},
        {"localhost", "name-only", true},
        {"2130706433", "good", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.server) + " " + c.certificate);
        for (const mail::TSecurity security : {mail::TSecurity::Tls, mail::TSecurity::StartTls}) {
            const bool implicit = security == mail::TSecurity::Tls;
            SCOPED_TRACE(implicit ? "implicit" : "starttls");
            for (const bool here : {false, true}) {
                SCOPED_TRACE(here ? "in this process" : "mailsend");
                std::filesystem::remove_all(store_);
                std::filesystem::create_directories(store_);
                StartServer(implicit ? "implicit" : "starttls", c.certificate);
                std::vector<std::string> events;
                if (here) {
                    events = SendHere(c.server, server_->Port(), security);
                } else {
                    std::vector<std::string> more = Login();
                    more.insert(more.end(), {"--security", implicit ? "tls" : "starttls"});
                    const Finished send = Send(server_->Port(), more, "", c.server);
                    EXPECT_EQ(send.status, c.trusted ? 0 : 77) << send.out << send.err;
                    events = Lines(send.out);
                }
                const std::vector<std::string> saw = ServerSaw();
                if (c.trusted) {
                    EXPECT_THAT(events, Not(Contains(HasSubstr("error "))));
                    EXPECT_THAT(saw, Contains(std::string("auth PLAIN ") + kUser + " ok"));
                    EXPECT_TRUE(Delivered());
                    continue;
                }
                const auto error = std::find_if(events.begin(), events.end(),
                                                [](const std::string& line) { return line.starts_with("error 22 "); });
                ASSERT_NE(error, events.end()) << testing::PrintToString(events);
                EXPECT_THAT(*error, HasSubstr("Certificate not trusted (IP address mismatch): SHA-256 " +
                                              certificates_->Fingerprint(c.certificate)));
                // Nothing after the handshake: the error is followed by the end alone, and the
                // server saw neither a login nor a sender.
                EXPECT_EQ(std::vector<std::string>(error + 1, events.end()), std::vector<std::string>{"done"});
                EXPECT_THAT(saw, Not(Contains(HasSubstr("AUTH"))));
                EXPECT_THAT(saw, Not(Contains(HasSubstr("auth "))));
                EXPECT_THAT(saw, Not(Contains("command MAIL")));
                EXPECT_FALSE(Delivered());
            }
        }
    }
}

TEST_F(SubmissionTest, ACertificateTheUserTrustsByItsFingerprintIsTakenAndNoOther)
{
    StartServer("implicit");
    const std::string fingerprint = certificates_->Fingerprint("good");
    ASSERT_EQ(fingerprint.size(), 95u);
    std::vector<std::string> more = Login();
    more.insert(more.end(), {"--security", "tls", "--trust-fingerprint", fingerprint});
    // Unknown to the trust store, so only the fingerprint can vouch for it.
    const Finished trusted = Send(server_->Port(), more, *folder_ / "empty-ca.pem");
    EXPECT_EQ(trusted.status, 0) << trusted.out;
    EXPECT_TRUE(Delivered());

    std::string other = fingerprint;
    other[0] = other[0] == 'A' ? 'B' : 'A';
    more.back() = other;
    const Finished refused = Send(server_->Port(), more, *folder_ / "empty-ca.pem");
    EXPECT_EQ(refused.status, 77);
    EXPECT_THAT(Lines(refused.out), Contains(HasSubstr("error 22 Error_CertificateUntrusted")));
    const std::vector<std::string> saw = ServerSaw();
    EXPECT_EQ(std::count(saw.begin(), saw.end(), std::string("auth PLAIN ") + kUser + " ok"), 1);
}

TEST_F(SubmissionTest, AServerThatRefusesEhloIsGreetedWithHelo)
{
    StartServer("implicit", "good", {"--refuse-ehlo"});
    const Finished send = Send(server_->Port(), {"--security", "tls"});
    EXPECT_EQ(send.status, 0) << send.out;
    const std::vector<std::string> events = Lines(send.out);
    EXPECT_THAT(events, Contains(HasSubstr("info 1 Info_Reply 502 5.5.2")));
    EXPECT_THAT(events, Contains(HasSubstr("info 2 Info_Sending HELO ")));
    EXPECT_THAT(ServerSaw(), Contains("command EHLO refused"));
    EXPECT_TRUE(Delivered());
}

} // namespace
