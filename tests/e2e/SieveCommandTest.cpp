// `gorvane ban`, `bans` and `unban --client sieve` as the program's own processes, without a
// display, against Debian's Dovecot with Pigeonhole: the login from the stored settings, the
// password from a desktop keyring of the test's own (gnome-keyring-daemon on a private session
// bus, which the processes share), the certificate trusted by the system's store or by the
// user's earlier choice. sievec and sieve-test judge the scripts stored.
#include "app/options/PasswordKeeper.h"
#include "app/options/SieveDialog.h"
#include "tests/e2e/DovecotEnvironment.h"
#include "tests/e2e/MailPeers.h"
#include "tests/support/TempDir.h"

#include <gmock/gmock.h>

#include <cstdlib>

namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::Not;

const std::string kUserScript = "require [\"fileinto\"];\r\n"
                                "# the user's own rule, from before\r\n"
                                "if header :contains \"subject\" \"lists\" { fileinto \"Lists\"; }\r\n";

const std::string kDiscard = " * discard";
const std::string kInbox = " * store message in folder: INBOX";

e2e::DovecotEnvironment* const dovecot = static_cast<e2e::DovecotEnvironment*>(testing::AddGlobalTestEnvironment(
    new e2e::DovecotEnvironment({{"dave", "dave's secret", {}},
                                 {"erin", "erin's secret", {}},
                                 {"frank", "frank's secret", {}},
                                 {"grace", "grace's secret", {}}})));

std::string Message(const std::string& from, const std::string& subject = "hello")
{
    return "From: Someone <" + from + ">\r\nTo: dave@example.org\r\nSubject: " + subject +
           "\r\nMessage-ID: <1@example.org>\r\n\r\nbody\r\n";
}

class SieveCommandTest : public testing::Test {
protected:
    void SetUp() override
    {
        if (const char* reason = std::getenv("GORVANE_NO_KEYRING"))
            GTEST_SKIP() << "no desktop keyring for the command line to read the password from (" << reason << ")";
        dovecot->Check();
        if (IsSkipped() || HasFatalFailure())
            return;
        server_ = &dovecot->Server();
    }

    // The settings as the Sieve... dialog stores them for the user, with the certificate the
    // user chose to trust when there is one.
    void StoreSettings(const std::string& user, const std::string& trustedFingerprint = "")
    {
        std::string store = "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\Vorlak\\Mobrey\\Options]\r\n"
                            "\"edSieveServer_Text\"=\"localhost\"\r\n\"edSievePort_Text\"=\"4190\"\r\n"
                            "\"cmbSieveSecurity_CurrentText\"=\"STARTTLS\"\r\n\"edSieveUser_Text\"=\"" +
                            user + "\"\r\n";
        if (!trustedFingerprint.empty())
            store += "\r\n[HKEY_CURRENT_USER\\Vorlak\\Mobrey\\Certificates]\r\n\"localhost:4190\"=\"" +
                     trustedFingerprint + "\"\r\n";
        testsupport::WriteFile(home_ / "config/gorvane/HKEY_CURRENT_USER.reg", store);
    }

    // The password as the Sieve... dialog keeps it once the user has typed it.
    static void KeepPassword(const std::string& user, const std::string& password)
    {
        gorvane::options::PasswordKeeper(gorvane::options::DesktopKeyring(), nullptr)
            .Keep(gorvane::options::SieveKeyringServer("localhost", e2e::DovecotServer::kPort), user, password);
    }

    // The program run to its end without a display; the keyring's bus is the test's own.
    e2e::Finished Run(const std::vector<std::string>& arguments, bool systemTrustsServer = true) const
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "SSL_CERT_FILE", "SSL_CERT_DIR"})
            environment.remove(name);
        environment.insert("XDG_CONFIG_HOME", QString::fromStdString(home_ / "config"));
        environment.insert("WINEPREFIX", QString::fromStdString(home_ / "wine"));
        // The test's authority stands in for the system's trust store.
        if (systemTrustsServer)
            environment.insert("SSL_CERT_FILE", QString::fromStdString(dovecot->Certificates().AuthorityFile()));
        std::vector<std::string> withClient = arguments;
        withClient.insert(withClient.end(), {"--client", "sieve"});
        return e2e::RunToEnd(GORVANE_PROGRAM, withClient, environment);
    }

    std::string Stored(const std::string& user, const std::string& name) const
    {
        return testsupport::ReadFile(server_->ScriptFolder(user) + "/" + name + ".sieve");
    }

    e2e::DovecotServer* server_ = nullptr;
    testsupport::TempDir home_;
};

TEST_F(SieveCommandTest, BansAreStoredListedAndTakenBackUntilTheUsersScriptIsAsItWas)
{
    server_->PlaceScript("dave", "rules", kUserScript, true);
    StoreSettings("dave");
    KeepPassword("dave", "dave's secret");

    const e2e::Finished banned = Run({"ban", "spam@bad.example"});
    EXPECT_EQ(banned.status, 0) << banned.err << server_->Log();
    EXPECT_EQ(banned.out, "Banned spam@bad.example in Sieve filter on the server.\n");
    EXPECT_EQ(banned.err, "");
    const std::string oneBan = Stored("dave", "rules");
    EXPECT_THAT(server_->Actions(oneBan, Message("spam@bad.example")), ElementsAre(kDiscard));

    // Held already, in another case and with spaces around it: said so, and nothing is stored.
    const e2e::Finished again = Run({"ban", " SPAM@bad.example "});
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(again.out, "SPAM@bad.example is banned already in the Sieve filter on the server, so nothing was "
                         "stored.\n");
    EXPECT_EQ(again.err, "");
    EXPECT_EQ(Stored("dave", "rules"), oneBan);

    ASSERT_EQ(Run({"ban", "other@bad.example"}).status, 0);
    const std::string twoBans = Stored("dave", "rules");
    const e2e::Finished listed = Run({"bans"});
    EXPECT_EQ(listed.status, 0) << listed.err;
    EXPECT_EQ(listed.out, "spam@bad.example\nother@bad.example\n");
    EXPECT_EQ(listed.err, "");

    const e2e::Finished missing = Run({"unban", "friend@good.example"});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(missing.out, "");
    EXPECT_EQ(missing.err, "gorvane unban: friend@good.example is not banned in Sieve filter on the server: no rule "
                           "of Gorvane's there names it.\n");
    EXPECT_EQ(Stored("dave", "rules"), twoBans);

    const e2e::Finished first = Run({"unban", "spam@bad.example"});
    EXPECT_EQ(first.status, 0) << first.err;
    EXPECT_EQ(first.out, "Took the ban on spam@bad.example out of the Sieve filter on the server.\n");
    EXPECT_EQ(first.err, "");
    EXPECT_EQ(server_->CompileProblem(Stored("dave", "rules")), "");
    EXPECT_THAT(server_->Actions(Stored("dave", "rules"), Message("spam@bad.example")), ElementsAre(kInbox));
    EXPECT_THAT(server_->Actions(Stored("dave", "rules"), Message("other@bad.example")), ElementsAre(kDiscard));

    ASSERT_EQ(Run({"unban", "other@bad.example"}).status, 0);
    EXPECT_EQ(Stored("dave", "rules"), kUserScript);
    EXPECT_EQ(server_->CompileProblem(Stored("dave", "rules")), "");
    EXPECT_EQ(server_->ActiveScript("dave"), "rules");
    const e2e::Finished none = Run({"bans"});
    EXPECT_EQ(none.status, 0) << none.err;
    EXPECT_EQ(none.out, "");
    // Delivered through the user's active script, the sender's mail reaches the inbox again.
    EXPECT_EQ(server_->Deliver("dave", Message("spam@bad.example", "taken back")), "") << server_->Log();
    EXPECT_THAT(server_->Inbox("dave"), ElementsAre(HasSubstr("Subject: taken back")));
}

// No one can be asked for a password on the command line: without one in the keyring the
// session never starts; one the server refuses is told in its words.
TEST_F(SieveCommandTest, WithoutTheRightPasswordInTheKeyringEachCommandFailsAndSaysWhy)
{
    server_->PlaceScript("erin", "rules", kUserScript, true);
    server_->PlaceScript("grace", "rules", kUserScript, true);
    KeepPassword("grace", "not her secret");
    const struct {
        const char* user;
        std::string reason;
    } rows[] = {
        {"erin", "No password for erin at localhost:4190 was found in the desktop keyring, so nothing was sent to "
                 "the server. Type it once in Options, Sieve..., which keeps it there."},
        {"grace", "The Sieve service refused your user name or password. Check them in Options, Sieve...\n\nThe "
                  "server said: Authentication failed."},
    };
    for (const auto& row : rows) {
        StoreSettings(row.user);
        for (const std::vector<std::string>& arguments :
             {std::vector<std::string>{"ban", "spam@bad.example"}, std::vector<std::string>{"bans"},
              std::vector<std::string>{"unban", "spam@bad.example"}}) {
            SCOPED_TRACE(std::string(row.user) + " " + arguments[0]);
            const std::string logBefore = server_->Log();
            const e2e::Finished run = Run(arguments);
            EXPECT_EQ(run.status, 1);
            EXPECT_EQ(run.out, "");
            EXPECT_EQ(run.err, "gorvane " + arguments[0] + ": " + row.reason + "\n");
            EXPECT_EQ(Stored(row.user, "rules"), kUserScript);
            if (std::string(row.user) == "erin") {
                // Not even a connection: Dovecot logs each login's end, with the user once one
                // was tried. (Another user's session may still be logging its own end.)
                const std::string logged = server_->Log().substr(logBefore.size());
                EXPECT_THAT(logged, Not(HasSubstr("user=<erin>"))) << logged;
                EXPECT_THAT(logged, Not(HasSubstr("no auth attempts"))) << logged;
            }
        }
    }
}

// The command line cannot ask whether to trust a certificate: the user's earlier choice in the
// window is what it goes by.
TEST_F(SieveCommandTest, ACertificateTheSystemDoesNotTrustServesOnlyWhenTheUserChoseToTrustIt)
{
    KeepPassword("frank", "frank's secret");
    StoreSettings("frank");
    const e2e::Finished refused = Run({"ban", "spam@bad.example"}, false);
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.out, "");
    EXPECT_THAT(refused.err, testing::StartsWith("gorvane ban: The Sieve service's certificate is not trusted, so "
                                                 "nothing was sent to it.\n\n"));
    EXPECT_EQ(server_->ActiveScript("frank"), "");

    StoreSettings("frank", dovecot->Certificates().Fingerprint(e2e::DovecotEnvironment::kCertificate));
    const e2e::Finished trusted = Run({"ban", "spam@bad.example"}, false);
    EXPECT_EQ(trusted.status, 0) << trusted.err;
    EXPECT_EQ(trusted.out, "Banned spam@bad.example in Sieve filter on the server.\n");
    const e2e::Finished listed = Run({"bans"}, false);
    EXPECT_EQ(listed.out, "spam@bad.example\n");
}

} // namespace
